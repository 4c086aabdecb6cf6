// The fields of the working table: names, widths and lookup by name.
//
// Names are held as UTF-8, as the table file spells them, and are matched without
// regard to ASCII letter case ("ResId" names ResID). A width counts bytes of Text
// in the process's code page; a field without a defined size has kUnlimited.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace editor {

inline constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

// One attribute of a field's declaration as a table file held it. `prefix` is the
// one the writer gives its namespace: "" for none, "s", "dt" or "rs".
struct DeclaredAttribute {
  std::string prefix, local, value;
  bool operator==(const DeclaredAttribute&) const = default;
};

// A field's declaration as read, so that a save gives it back: the attribute name
// rows use, the s:AttributeType's attributes other than name, rs:name and
// rs:number, and its s:datatype's, both in the order read.
struct FieldDeclaration {
  std::string xmlName;
  std::vector<DeclaredAttribute> type;
  bool hasDatatype = false;
  std::vector<DeclaredAttribute> datatype;
  bool operator==(const FieldDeclaration&) const = default;
};

// How a field's values are spelled in a table file.
enum class ValueForm : char {
  Text,
  BinHex,  // bin.hex: pairs of hexadecimal digits; white space between them carries nothing
};

struct FieldDef {
  FieldDef() = default;
  FieldDef(std::string fieldName, std::size_t fieldWidth) : name(std::move(fieldName)), width(fieldWidth) {}

  std::string name;                // UTF-8
  std::size_t width = kUnlimited;  // bytes of Text
  ValueForm form = ValueForm::Text;
  // Null for a field of the table's own making, which is saved as an 8-bit string
  // of its width.
  std::shared_ptr<const FieldDeclaration> declared;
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
