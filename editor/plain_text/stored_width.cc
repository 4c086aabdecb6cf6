#include "editor/plain_text/stored_width.h"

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

std::size_t FittingPlainLength(std::string_view plain, std::size_t width, LineBreak breaks) {
  std::size_t used = 0;
  std::size_t pos = 0;
  std::string piece;
  while (pos < plain.size()) {
    std::size_t end = pos + 1;
    while (end < plain.size() && IsContinuation(plain[end])) ++end;
    if (plain[pos] == '\r' && end < plain.size() && plain[end] == '\n') ++end;  // one line break
    piece = ToStored(plain.substr(pos, end - pos), breaks);
    used += StoredBytes(piece);
    if (used > width) break;
    pos = end;
  }
  return pos;
}

}  // namespace editor::plain_text
