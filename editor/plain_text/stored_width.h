// How much of a field's width a stored text takes. The working table cuts an
// assigned text at its field's width in bytes of the process's code page (not of
// the UTF-8 it holds), so that is what is counted here.
#pragma once

#include <cstddef>
#include <string_view>

#include "editor/plain_text/plain_text.h"

namespace editor::plain_text {

// The bytes `stored` (standard UTF-8, as the table holds it) takes in the code
// page: its UTF-8 length under a UTF-8 code page; a character the code page lacks
// counts as the "?" that stands for it.
std::size_t StoredBytes(std::string_view stored);

struct WidthUse {
  std::size_t bytes = 0;
  std::size_t width = 0;
  bool Fits() const { return bytes <= width; }
};
inline WidthUse UseOfWidth(std::string_view stored, std::size_t width) { return {StoredBytes(stored), width}; }

// The length in bytes of the longest start of `plain`, ending between characters,
// whose stored form (line breaks as `breaks`) takes at most `width` bytes: where
// the part the table would cut off begins.
std::size_t FittingPlainLength(std::string_view plain, std::size_t width, LineBreak breaks);

}  // namespace editor::plain_text
