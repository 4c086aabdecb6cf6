// Whether a text fits a field of the working table, counted as the table stores it:
// the bytes of the Text (the process's code page) up to its first NUL. The table
// cuts a longer text at the width; the editor refuses it instead, saying by how much.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

struct FieldFit {
  std::size_t bytes = 0;
  std::size_t width = 0;
  bool Fits() const { return bytes <= width; }
  // "12/250": what the cell editor shows while typing.
  std::string Counter() const;
  // For a text that does not fit:
  //   "The text takes 294 bytes, 44 more than the field's 250"
  std::string Refusal() const;
};

FieldFit MeasureForField(std::string_view text, std::size_t width);

}  // namespace editor
