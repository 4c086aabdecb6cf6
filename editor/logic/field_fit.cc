/*
 * Counts a text's bytes up to its first NUL and words the result against a field's width.
 */
#include "editor/logic/field_fit.h"

namespace editor {

FieldFit MeasureForField(std::string_view text, std::size_t width) {
  const std::size_t nul = text.find('\0');
  return FieldFit{nul == std::string_view::npos ? text.size() : nul, width};
}

std::string FieldFit::Counter() const { return std::to_string(bytes) + "/" + std::to_string(width); }

std::string FieldFit::Refusal() const {
  // Call only when bytes exceeds width: the subtraction is unsigned and would wrap to a huge
  // number.
  return "The text takes " + std::to_string(bytes) + " bytes, " + std::to_string(bytes - width) +
         " more than the field's " + std::to_string(width);
}

}  // namespace editor
