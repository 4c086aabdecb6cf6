// The fields of the working table: names, widths and lookup by name.
//
// Names are held as UTF-8, as the table file spells them, and are matched without
// regard to ASCII letter case ("ResId" names ResID). A width counts bytes of Text
// in the process's code page; a field without a defined size has kUnlimited.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

inline constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

struct FieldDef {
  std::string name;                // UTF-8
  std::size_t width = kUnlimited;  // bytes of Text
};

class FieldSet {
 public:
  FieldSet() = default;
  explicit FieldSet(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

  // ResFile 40, ResID 40, Original 250, Translated 250: the fields of a table
  // created empty.
  static FieldSet ResourceFields();

  std::size_t Count() const { return fields_.size(); }
  const FieldDef& operator[](std::size_t index) const { return fields_[index]; }
  const std::vector<FieldDef>& All() const { return fields_; }

  // Index of the first field whose name equals `name` regardless of ASCII letter
  // case; `name` is UTF-8.
  std::optional<std::size_t> Find(std::string_view name) const;

  // As Find, for a name given as Text; EDatabaseError "Field '<name>' not found"
  // when no field has it.
  std::size_t IndexOf(std::string_view textName) const;

 private:
  std::vector<FieldDef> fields_;
};

// True when the two names are equal regardless of ASCII letter case.
bool SameFieldName(std::string_view a, std::string_view b);

}  // namespace editor
