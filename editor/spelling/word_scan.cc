#include "editor/spelling/word_scan.h"

#include <algorithm>
#include <cctype>

#include "text/case_fold.h"
#include "text/utf8.h"

namespace editor::spelling {
namespace {

// The code point at `pos` of UTF-8 `text` and its length; a byte that starts no
// sequence reads as U+FFFD of one byte.
char32_t CodePointAt(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  length = 1;
  if (byte < 0x80) return byte;
  const std::size_t extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  if (extra == 0 || pos + extra >= text.size() + 1) return U'\uFFFD';  // cut short
  char32_t c = byte & (0x3F >> extra);
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (next & 0x3F);
  }
  length = extra + 1;
  return c;
}

// Letters of the scripts dictionaries cover, combining marks included; the blocks
// of punctuation and symbols are not.
bool IsLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFE30 && c <= 0xFE6F) return false;  // compatibility forms
  if (c >= 0xFF00 && c <= 0xFF20) return false;  // full-width punctuation and digits
  if (c == 0xFFFD || c >= 0x1F000) return false;  // replacement, emoji
  return true;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsApostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }
bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000; }

bool IsUpper(char32_t c) { return c < 0x10000 && text::FoldCase(static_cast<char16_t>(c)) != c; }

// The length of a Delphi Format item at `pos` ("%s", "%0:-8.2f", "%%"); 0 for none.
std::size_t FormatItemLength(std::string_view text, std::size_t pos) {
  if (text[pos] != '%') return 0;
  std::size_t i = pos + 1;
  auto digits = [&] {
    if (i < text.size() && text[i] == '*') {
      ++i;
      return;
    }
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  };
  if (i < text.size() && text[i] == '%') return 2;
  const std::size_t start = i;
  digits();
  if (i < text.size() && text[i] == ':') ++i;
  else i = start;
  if (i < text.size() && text[i] == '-') ++i;
  digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits();
  }
  if (i < text.size() && std::string_view("duefgnmpsxDUEFGNMPSX").find(text[i]) != std::string_view::npos) return i + 1 - pos;
  return 0;
}

// The length of a loosely written entity at `pos` ("&nbsp;", "&#x41;"); 0 for none.
std::size_t EntityLength(std::string_view text, std::size_t pos) {
  if (text[pos] != '&') return 0;
  std::size_t i = pos + 1;
  while (i < text.size() && i - pos <= 32 &&
         ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z') || IsDigit(text[i]) || text[i] == '#')) {
    ++i;
  }
  return i > pos + 1 && i < text.size() && text[i] == ';' ? i + 1 - pos : 0;
}

// A token that is a URL, an address, a path or a file name as a whole.
bool IsMachineToken(std::string_view token) {
  if (token.find("://") != std::string_view::npos || token.find_first_of("@/\\_") != std::string_view::npos) return true;
  for (std::size_t i = 1; i + 1 < token.size(); ++i) {
    const auto before = static_cast<unsigned char>(token[i - 1]), after = static_cast<unsigned char>(token[i + 1]);
    if (token[i] == '.' && (std::isalnum(before) || before >= 0x80) && (std::isalnum(after) || after >= 0x80)) return true;
  }
  return false;
}

class Scanner {
 public:
  Scanner(std::string_view plain, std::vector<Word>& into) : plain_(plain), into_(into) {}

  void Run() {
    std::size_t pos = 0;
    while (pos < plain_.size()) {
      std::size_t length;
      if (IsBlank(CodePointAt(plain_, pos, length))) {
        pos += length;
        continue;
      }
      std::size_t end = pos;
      while (end < plain_.size() && !IsBlank(CodePointAt(plain_, end, length))) end += length;
      if (!IsMachineToken(plain_.substr(pos, end - pos))) ScanToken(pos, end);
      pos = end;
    }
  }

 private:
  void ScanToken(std::size_t pos, std::size_t end) {
    while (pos < end) {
      if (const std::size_t skip = std::max(FormatItemLength(plain_, pos), EntityLength(plain_, pos))) {
        pos += skip;
        continue;
      }
      std::size_t length;
      const char32_t c = CodePointAt(plain_, pos, length);
      if (IsLetter(c) || IsDigit(c) || (c == '&' && StartsWordAfterMark(pos + 1, end))) {
        pos = ScanWord(pos, end);
      } else {
        pos += length;
      }
    }
  }

  bool StartsWordAfterMark(std::size_t pos, std::size_t end) const {
    std::size_t length;
    return pos < end && IsLetter(CodePointAt(plain_, pos, length));
  }

  // Reads the word at `begin`, adds it when spelling looks at it, returns its end.
  std::size_t ScanWord(std::size_t begin, std::size_t end) {
    std::string text;
    bool digits = false, upper = false, lower = false, camel = false;
    std::size_t letters = 0, pos = begin;
    char32_t previous = 0;
    while (pos < end) {
      std::size_t length;
      const char32_t c = CodePointAt(plain_, pos, length);
      if (c == '&' && EntityLength(plain_, pos)) break;
      if (c == '&' && StartsWordAfterMark(pos + 1, end)) {
        pos += 1;  // the accelerator mark
        continue;
      }
      const bool joins = (IsApostrophe(c) || c == '-') && IsLetter(previous) && StartsWordAfterMark(pos + length, end);
      if (!IsLetter(c) && !IsDigit(c) && !joins) break;
      if (IsDigit(c)) digits = true;
      if (IsLetter(c)) {
        ++letters;
        if (IsUpper(c)) {
          camel = camel || (lower && IsLetter(previous));
          upper = true;
        } else {
          lower = true;
        }
      }
      text.append(plain_, pos, length);
      previous = c;
      pos += length;
    }
    const bool capitals = upper && !lower;
    if (!digits && !camel && !capitals && letters > 1) into_.push_back({begin, pos, std::move(text)});
    return pos;
  }

  std::string_view plain_;
  std::vector<Word>& into_;
};

}  // namespace

void ScanWords(std::string_view plain, std::vector<Word>& into) {
  into.clear();
  Scanner(plain, into).Run();
}

std::u16string FoldedWord(std::string_view word) {
  std::u16string chars;
  text::DecodeUtf8(word, chars);
  for (char16_t& c : chars) c = text::FoldCase(c);
  return chars;
}

}  // namespace editor::spelling
