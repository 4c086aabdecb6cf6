// Character classes the checks share, on Unicode code points.
#pragma once

namespace editor::checks {

// Blanks as a translator sees them: the blank, the no-break space, the ideographic
// space, and the tab and line breaks that references write.
inline bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x00A0 || c == 0x3000;
}

// Chinese and Japanese writing: kana, CJK ideographs and their compatibility forms.
inline bool IsCjk(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Letters and digits of any script, leaving out the blocks of punctuation, symbols
// and full-width forms that are not letters.
inline bool IsLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFF00 && c <= 0xFF0F) return false;  // full-width punctuation
  if (c >= 0xFF1A && c <= 0xFF20) return false;
  return c != 0xFFFD;
}

inline bool IsLetter(char32_t c) { return IsLetterOrDigit(c) && !(c >= U'0' && c <= U'9'); }

}  // namespace editor::checks
