/*
 * Works from the back of the text: trailing blanks go first, then on request an accelerator and
 * the blanks before it, and what then stands last decides the mark. The returned `written` is a
 * view into the caller's characters and must not outlive them.
 */
#include "editor/checks/closing_punctuation.h"

#include "editor/checks/characters.h"

namespace editor::checks {

ClosingMark ClosingOf(std::u32string_view chars, bool fullWidth, bool skipAccelerator) {
  std::size_t end = chars.size();
  while (end > 0 && IsBlank(chars[end - 1])) --end;
  // Either bracket may be of either width. "保存...(&S)" has 9 characters: `end` drops from 9 to 5
  // and the ellipsis is found.
  if (skipAccelerator && end >= 4 && (chars[end - 1] == U')' || chars[end - 1] == U'）') && chars[end - 3] == U'&' &&
      (chars[end - 4] == U'(' || chars[end - 4] == U'（')) {
    end -= 4;
    while (end > 0 && IsBlank(chars[end - 1])) --end;
  }
  if (end == 0) return {};
  const std::u32string_view text = chars.substr(0, end);
  // Must come before the switch, which would take the last dot for a period.
  if (text.ends_with(U"...")) return {Closing::Ellipsis, text.substr(end - 3)};
  const char32_t last = text.back();
  const std::u32string_view written = text.substr(end - 1);
  switch (last) {
    case U'…':
      return {Closing::Ellipsis, written};
    case U'.':
      return {Closing::Period, written};
    case U':':
      return {Closing::Colon, written};
    case U'?':
      return {Closing::Question, written};
    case U'!':
      return {Closing::Exclamation, written};
    default:
      break;
  }
  if (!fullWidth) return {};
  switch (last) {
    case U'⋯':
      return {Closing::Ellipsis, written};
    case U'。':
    case U'．':
      return {Closing::Period, written};
    case U'：':
      return {Closing::Colon, written};
    case U'？':
      return {Closing::Question, written};
    case U'！':
      return {Closing::Exclamation, written};
    default:
      return {};
  }
}

}  // namespace editor::checks
