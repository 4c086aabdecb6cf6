// A text cut into the units a translation memory compares: words, placeables and
// marks. Texts are UTF-8 in the form the resource files store ("&amp;File").
//
//   word         a run of letters and digits of any script ("Export", "PDF", "3");
//                every Chinese or Japanese character is a word of its own
//   placeable    a Format item ("%s", "%0:d", "%%"), a line break or tab written
//                as a reference ("&#10;"), compared as one unit
//   mark         any other character that is not blank, the ellipsis "..." (or
//                "…") as one; an entity such as "&quot;" is the mark it stands for
//
// Blanks separate units and are no unit themselves. An accelerator ("&amp;F", or
// the "(&amp;F)" form) is no unit: it is kept beside the units, so that texts
// differing only in it compare as equal units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor::memory {

enum class TokenKind : std::uint8_t { Word, Placeable, Mark };

struct Token {
  std::string key;       // what compares: the word without its accelerator, "\n" for "&#10;"
  std::uint32_t begin;   // where it stands in the text, in bytes
  std::uint32_t end;
  TokenKind kind;
};

struct Accelerator {
  char32_t letter = 0;       // the marked character; 0 for none
  std::uint32_t begin = 0;   // the mark's bytes: "&amp;", or the whole "(&amp;F)"
  std::uint32_t end = 0;
  bool bracketed = false;    // the "(&amp;F)" form
};

struct TokenizedText {
  std::vector<Token> tokens;
  Accelerator accelerator;  // the first one
};

TokenizedText Tokenize(std::string_view stored);

// The Unicode characters of UTF-8 `text` that are Chinese or Japanese.
bool HasCjk(std::string_view text);

}  // namespace editor::memory
