/*
 * Converts values between the process's code page and the UTF-8 the table holds. Both directions
 * first look for a case where the bytes are the same in both forms and only otherwise go through
 * UTF-16. Cutting to a width is done on code page text, since widths count its bytes.
 */
#include "editor/table/stored_text.h"

#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace editor {

bool IsAsciiText(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // The mask picks the top bit of each of the eight bytes, so one test covers them all; the loop
    // below takes the last 0 to 7 bytes.
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

namespace {

std::string_view CutAtNul(std::string_view text) {
  std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

std::string TextToStored(std::string_view text) {
  if (IsAsciiText(text) || (text::CodePageIsUtf8() && text::IsStrictUtf8(text))) return std::string(text);
  return text::FromUtf16(text::ToUtf16(text), "UTF-8");
}

text::Text StoredToText(std::string_view stored) {
  if (text::CodePageIsUtf8() || IsAsciiText(stored)) return text::Text(stored);
  return text::FromUtf16(text::ToUtf16(stored, "UTF-8"));
}

std::string AssignedValue(std::string_view text, std::size_t width) {
  std::string_view cut = CutAtNul(text);
  if (cut.size() > width) cut = text::CutToWidth(cut, width);
  std::string held = TextToStored(cut);
  // A byte that is not valid in the code page is held as U+FFFD, which may read
  // back longer than the byte it replaced; cut again so that it fits.
  if (held.size() > width) {
    text::Text back = StoredToText(held);
    // For example, under a UTF-8 code page with width 4, "abc" and an invalid byte become six
    // bytes, as U+FFFD takes three; the second cut leaves "abc".
    if (back.size() > width) held = TextToStored(text::CutToWidth(back, width));
  }
  return held;
}

text::Text ReadValue(std::string_view stored, std::size_t width) {
  text::Text result = StoredToText(stored);
  if (result.size() > width) result.resize(text::CutToWidth(result, width).size());
  return result;
}

// `held` is written only when the result is true, so a caller must go on using `value` otherwise.
bool NeedsRepair(std::string_view value, std::string& held) {
  if (IsAsciiText(value) || text::IsStrictUtf8(value)) return false;
  held = text::FromUtf16(text::ToUtf16(value, "UTF-8"), "UTF-8");
  return true;
}

std::string_view ReadValueView(std::optional<std::string_view> stored, std::size_t width, std::string& scratch) {
  if (!stored) return std::string_view();
  // The result points into `stored` here and into `scratch` below, so it lasts only as long as the
  // one it came from stays unchanged.
  if (stored->size() <= width && (text::CodePageIsUtf8() || IsAsciiText(*stored))) return *stored;
  scratch = ReadValue(*stored, width);
  return scratch;
}

}  // namespace editor
