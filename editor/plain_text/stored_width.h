// How much of a field's width a stored text takes. The working table cuts an
// assigned text at its field's width in bytes of the process's code page (not of
// the UTF-8 it holds), so that is what is counted here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor::plain_text {

// The bytes `stored` (standard UTF-8, as the table holds it) takes in the code
// page: its UTF-8 length under a UTF-8 code page; a character the code page lacks
// counts as the "?" that stands for it.
std::size_t StoredBytes(std::string_view stored);

struct WidthUse {
  std::size_t bytes = 0;
  std::size_t width = 0;
  bool Fits() const { return bytes <= width; }
  // "12/250": what a cell editor shows while the text is typed.
  std::string Counter() const;
  // "37 / 250 bytes", or "262 / 250 bytes: 12 too many" when it does not fit: the
  // text pane's longer form.
  std::string Caption() const;
  // For a text that does not fit:
  //   "The text takes 294 bytes, 44 more than the field's 250"
  std::string Refusal() const;
};
inline WidthUse UseOfWidth(std::string_view stored, std::size_t width) { return {StoredBytes(stored), width}; }
// The same for a Text already in the code page (what a cell editor holds): its
// bytes up to its first NUL, where the table ends a text.
WidthUse UseOfWidthByText(std::string_view text, std::size_t width);

// Where the part of a stored text that the table would cut off at `width` bytes
// begins, in its plain text (ToPlain(stored).text): the length in bytes of the
// plain start the first `width` bytes hold whole.
std::size_t FittingPlainLength(std::string_view stored, std::size_t width);

}  // namespace editor::plain_text
