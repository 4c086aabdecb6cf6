#include "editor/plain_text/stored_width.h"

#include "editor/plain_text/plain_text.h"

#include <algorithm>
#include <string>

#include "text/code_page.h"
#include "text/utf8.h"

namespace editor::plain_text {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t StoredBytes(std::string_view stored) {
  if (text::CodePageIsUtf8()) return stored.size();
  return text::Utf8ToText(stored).size();
}

std::size_t FittingPlainLength(std::string_view stored, std::size_t width) {
  if (StoredBytes(stored) <= width) return ToPlain(stored).text.size();
  // The bytes of `stored` that the cut in the code page keeps: whole characters.
  std::size_t kept = std::min(width, stored.size());
  if (text::CodePageIsUtf8()) {
    while (kept > 0 && IsContinuation(stored[kept])) --kept;
  } else {
    kept = text::TextToUtf8(text::CutToWidth(text::Utf8ToText(stored), width)).size();
  }
  return PlainLengthOfStoredStart(stored, kept);
}

}  // namespace editor::plain_text
