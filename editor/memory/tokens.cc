/*
 * Cuts a stored text into units in one pass from left to right. Cut() looks at the byte it stands
 * on and hands ampersands, percent signs and other characters to their own handlers, which append
 * tokens. Letters gather in word_ until something closes the word, so a handler that adds another
 * token calls EndWord() first to keep the tokens in text order. Keys hold what compares, while
 * begin and end stay byte offsets in the stored form.
 */
#include "editor/memory/tokens.h"

#include "editor/checks/attribute_text.h"
#include "editor/checks/characters.h"
#include "editor/checks/format_string.h"
#include "text/utf8.h"

namespace editor::memory {
namespace {

using checks::IsCjk;
using checks::IsLetterOrDigit;

// The character at `at` and its length in bytes; a byte that starts no UTF-8
// sequence reads as U+FFFD of one byte.
char32_t CharAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The length stays 1 on each failure below, so a caller steps over one bad byte and still moves
  // forward.
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t count = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (count == 0 || at + count >= text.size()) return 0xFFFD;
  // The mask drops the length bits of the lead byte. For E2 80 A6 count is 2 and the mask 0x0F, so
  // c runs through 0x2, 0x80 and 0x2026.
  char32_t c = lead & (0x3F >> count);
  for (std::size_t i = 1; i <= count; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  length = count + 1;
  return c;
}

// The entity at `at` ("&amp;", "&#10;"): its length and the character it stands
// for; 0 when `at` starts none.
std::size_t EntityAt(std::string_view text, std::size_t at, char32_t& stands) {
  const std::size_t semicolon = text.find(';', at);
  // "&#x10FFFF;" has its semicolon at offset 9; one past offset 10 is taken to belong to other
  // text.
  if (semicolon == std::string_view::npos || semicolon - at > 10) return 0;
  const std::string_view name = text.substr(at + 1, semicolon - at - 1);
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
      {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}};
  for (const auto& [named, c] : kNamed) {
    if (name == named) {
      stands = c;
      return semicolon - at + 1;
    }
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;
  for (char d : digits) {
    // Setting bit 0x20 folds A to F onto a to f. Letters count in hex alone, and -1 stands for a
    // character that is no digit.
    int digit = d >= '0' && d <= '9' ? d - '0' : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10 : -1;
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    // Checked at each digit, so the next multiplication cannot overflow 32 bits.
    if (value > 0x10FFFF) return 0;
  }
  stands = value;
  return semicolon - at + 1;
}

// Line breaks and tabs that stand raw in the text are blanks; written as references they reach
// AtAmpersand and become placeables.
bool IsBlankChar(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0 || c == 0x3000; }

// Serves one text: Cut() moves the result out, so a Cutter is used once. It holds a view, and the
// bytes must outlive it.
class Cutter {
 public:
  explicit Cutter(std::string_view text) : text_(text) {
    // Without a percent sign the list stays empty and the parsing is spared.
    if (text.find('%') != std::string_view::npos) {
      const checks::AttributeText read = checks::ReadAttributeText(text);
      for (const checks::FormatUse& use : checks::ParseFormatSpecifiers(read.chars).uses) {
        specifiers_.push_back(use.specifier);
      }
    }
  }

  TokenizedText Cut() {
    std::size_t i = 0;
    while (i < text_.size()) {
      if (text_[i] == '&') {
        i = AtAmpersand(i);
      } else if (text_[i] == '%') {
        i = AtPercent(i);
      } else if (text_.substr(i, 3) == "...") {
        // Tested before single characters, or three dots would give three marks. Char() gives
        // U+2026 the same key, so both spellings compare equal.
        Mark(i, 3, "...");
        i += 3;
      } else {
        std::size_t length = 0;
        const char32_t c = CharAt(text_, i, length);
        Char(c, i, length);
        i += length;
      }
    }
    // A word that runs to the end of the text has nothing after it to close it.
    EndWord();
    return std::move(out_);
  }

 private:
  void Char(char32_t c, std::size_t at, std::size_t length) {
    if (IsBlankChar(c)) {
      EndWord();
    } else if (IsCjk(c)) {
      EndWord();
      out_.tokens.push_back({std::string(text_.substr(at, length)), Offset(at), Offset(at + length), TokenKind::Word});
    } else if (IsLetterOrDigit(c) || ((c == U'\'' || c == 0x2019) && !word_.empty() && NextIsLetter(at + length))) {
      // An apostrophe joins a word under way if a letter or digit follows: "don't" is one word,
      // while the apostrophe ending "files'" becomes a mark.
      StartWord(at);
      word_.append(text_.substr(at, length));
      wordEnd_ = at + length;
    } else if (c == 0x2026) {
      Mark(at, length, "...");
    } else {
      Mark(at, length, std::string(text_.substr(at, length)));
    }
  }

  bool NextIsLetter(std::size_t at) const {
    if (at >= text_.size()) return false;
    std::size_t length = 0;
    const char32_t c = CharAt(text_, at, length);
    return IsLetterOrDigit(c) && !IsCjk(c);
  }

  std::size_t AtAmpersand(std::size_t at) {
    char32_t stands = 0;
    const std::size_t length = EntityAt(text_, at, stands);
    if (length == 0) {  // a bare ampersand: a mark
      Mark(at, 1, "&");
      return at + 1;
    }
    if (stands == U'&') {
      const std::size_t next = at + length;
      char32_t following = 0;
      if (text_.substr(next, 5) == "&amp;") {  // "&&" shows one ampersand
        Mark(at, length + 5, "&");
        return next + 5;
      }
      std::size_t charLength = 0;
      // An entity right after the mark is not taken as the accelerator's letter; the ampersand is
      // then a mark of its own.
      if (next < text_.size() && EntityAt(text_, next, following) == 0) {
        const char32_t c = CharAt(text_, next, charLength);
        if (IsLetterOrDigit(c)) return Accelerate(at, length, c);
      }
      Mark(at, length, "&");
      return next;
    }
    if (stands == U'\n' || stands == U'\r' || stands == U'\t') {
      EndWord();
      // The key is the character itself, so "&#10;" and "&#xA;" compare equal.
      out_.tokens.push_back({std::string(1, static_cast<char>(stands)), Offset(at), Offset(at + length),
                             TokenKind::Placeable});
      return at + length;
    }
    std::string key;
    text::AppendUtf8(key, stands);
    if (IsLetterOrDigit(stands) && !IsCjk(stands)) {
      StartWord(at);
      word_ += key;
      wordEnd_ = at + length;
    } else {
      Mark(at, length, key);
    }
    return at + length;
  }

  // "&amp;" before `letter`: the accelerator, in "(&amp;F)" form when bracketed so.
  std::size_t Accelerate(std::size_t at, std::size_t length, char32_t letter) {
    Accelerator& accelerator = out_.accelerator;
    const bool first = accelerator.letter == 0;
    std::size_t letterLength = 0;
    CharAt(text_, at + length, letterLength);
    const std::size_t after = at + length + letterLength;
    const bool bracketed = at > 0 && (text_[at - 1] == '(' || text_.substr(0, at).ends_with("\xEF\xBC\x88")) &&
                           (text_.substr(after, 1) == ")" || text_.substr(after, 3) == "\xEF\xBC\x89");
    if (bracketed) {
      // The "(&amp;F)" form stands apart from the words: its brackets and letter are no units.
      const std::size_t open = text_[at - 1] == '(' ? at - 1 : at - 3;
      const std::size_t close = after + (text_[after] == ')' ? 1 : 3);
      // The opening bracket was already added as a mark and is taken back. In "Open (&amp;O)" open
      // is 5 and close 13, and the word "Open" alone remains.
      if (!out_.tokens.empty() && out_.tokens.back().begin == open) out_.tokens.pop_back();
      if (first) accelerator = {letter, Offset(open), Offset(close), true};
      return close;
    }
    if (first) accelerator = {letter, Offset(at), Offset(at + length), false};
    // The mark's position becomes the word's begin unless a word is under way. "&amp;File" gives
    // "File" and "E&amp;xit" gives "Exit", both from 0 to 9.
    StartWord(at);
    beginHeld_ = word_.empty();
    return at + length;
  }

  std::size_t AtPercent(std::size_t at) {
    if (text_.substr(at, 2) == "%%") {
      Placeable(at, 2);
      return at + 2;
    }
    // The search goes forward from the last specifier found, so entries passed over are not tried
    // again.
    for (std::size_t k = nextSpecifier_; k < specifiers_.size(); ++k) {
      if (!specifiers_[k].empty() && text_.substr(at).starts_with(specifiers_[k])) {
        nextSpecifier_ = k + 1;
        Placeable(at, specifiers_[k].size());
        return at + specifiers_[k].size();
      }
    }
    Mark(at, 1, "%");
    return at + 1;
  }

  void Placeable(std::size_t at, std::size_t length) {
    EndWord();
    out_.tokens.push_back({std::string(text_.substr(at, length)), Offset(at), Offset(at + length), TokenKind::Placeable});
  }

  void Mark(std::size_t at, std::size_t length, std::string key) {
    EndWord();
    out_.tokens.push_back({std::move(key), Offset(at), Offset(at + length), TokenKind::Mark});
  }

  // A word starts here unless one is under way, or an accelerator mark began it.
  void StartWord(std::size_t at) {
    if (word_.empty() && !beginHeld_) wordBegin_ = at;
    beginHeld_ = false;
  }

  void EndWord() {
    // Cleared even when no word has begun, or the next word would inherit the begin of an earlier
    // mark.
    beginHeld_ = false;
    if (word_.empty()) return;
    out_.tokens.push_back({std::move(word_), Offset(wordBegin_), Offset(wordEnd_), TokenKind::Word});
    // A moved-from string has unspecified content, and StartWord() relies on word_ being empty
    // between words.
    word_.clear();
  }

  static std::uint32_t Offset(std::size_t at) { return static_cast<std::uint32_t>(at); }

  std::string_view text_;
  std::vector<std::string> specifiers_;
  std::size_t nextSpecifier_ = 0;
  std::string word_;
  std::size_t wordBegin_ = 0;
  std::size_t wordEnd_ = 0;
  bool beginHeld_ = false;
  TokenizedText out_;
};

}  // namespace

TokenizedText Tokenize(std::string_view stored) { return Cutter(stored).Cut(); }

bool HasCjk(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    if (IsCjk(CharAt(text, i, length))) return true;
    // The length is at least 1 even for malformed bytes, so the loop ends.
    i += length;
  }
  return false;
}

}  // namespace editor::memory
