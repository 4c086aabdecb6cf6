// The words that changed between two versions of a text, for showing an old and a
// new Original side by side with the changes marked.
//
// Texts are split into words (runs of letters, digits and bytes of non-ASCII
// characters) and single other characters (blanks, punctuation, "&"); the longest
// common run of these pieces stays, the rest is changed. Texts of more than a few
// thousand pieces are compared as wholes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace editor::sources {

struct TextPiece {
  std::string text;
  bool changed = false;  // removed from the old text, or added to the new one
};

struct WordChanges {
  std::vector<TextPiece> before;  // the old text, piece by piece
  std::vector<TextPiece> after;   // the new text
};

WordChanges CompareWords(std::string_view before, std::string_view after);

}  // namespace editor::sources
