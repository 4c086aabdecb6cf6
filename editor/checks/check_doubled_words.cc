// doubled-word: a word written twice in a row, with blanks between ("the the"),
// letter case aside, where the original doubles no word.
#include <string>

#include "editor/checks/characters.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

char32_t Folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

bool SameWord(std::u32string_view a, std::u32string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

// The first word of `chars` that follows itself with only blanks between; empty
// for none. Chinese and Japanese characters are no such words ("谢谢" is right).
std::u32string_view DoubledWord(std::u32string_view chars) {
  std::u32string_view previous;
  bool onlyBlanksSince = false;
  for (std::size_t i = 0; i < chars.size();) {
    if (IsLetter(chars[i]) && !IsCjk(chars[i])) {
      std::size_t end = i;
      while (end < chars.size() && IsLetterOrDigit(chars[end]) && !IsCjk(chars[end])) ++end;
      const std::u32string_view word = chars.substr(i, end - i);
      if (onlyBlanksSince && SameWord(word, previous)) return word;
      previous = word;
      onlyBlanksSince = true;
      i = end;
      continue;
    }
    if (!IsBlank(chars[i])) onlyBlanksSince = false;
    ++i;
  }
  return {};
}

}  // namespace

void CheckDoubledWords(const ReadPair& pair, Findings& findings) {
  const std::u32string_view doubled = DoubledWord(pair.translated.chars);
  if (doubled.empty()) return;
  if (!DoubledWord(pair.original.chars).empty()) return;  // "Bye bye": the translation may double too
  findings.push_back({CheckKind::DoubledWord, Severity::Warning, "the word \"" + ToUtf8(doubled) + "\" is doubled"});
}

}  // namespace editor::checks
