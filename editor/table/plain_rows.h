// Reading a piece of a run of rows without building a document, for the one form
// a table file takes in bulk: empty elements whose attributes stand in either
// quote, with the five named character references and numeric ones. A piece that
// holds anything else (another reference, a namespace declaration, a tag it cannot
// read) is refused whole, and the caller hands it to pugixml, which also words any
// fault. What it accepts it reads exactly as pugixml reads it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

struct PlainAttribute {
  std::string_view name;
  std::string_view value;  // references replaced
};

class PlainRows {
 public:
  // Reads `piece`, a run's elements and the blanks between them; false, and no
  // rows, when it holds anything else. Values stay valid until the next Read.
  bool Read(std::string_view piece);

  std::size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // True when the piece was standard UTF-8 throughout, and so is every value.
  bool ValidUtf8() const { return validUtf8_; }
  std::span<const PlainAttribute> Row(std::size_t index) const {
    return std::span<const PlainAttribute>(attributes_).subspan(starts_[index], starts_[index + 1] - starts_[index]);
  }

 private:
  bool IsPlainName(std::string_view name, std::size_t index);
  bool Decode(std::string_view raw, std::string_view& value);
  bool AppendNumeric(std::string_view reference);

  std::vector<PlainAttribute> attributes_;
  std::vector<std::size_t> starts_;  // each row's first attribute, and the end
  std::string decoded_;              // values whose references were replaced
  std::size_t pieceSize_ = 0;
  static constexpr std::size_t kCheckedNames = 16;
  std::vector<std::string> checkedNames_;  // by their place in a row
  bool validUtf8_ = false;
};

}  // namespace editor
