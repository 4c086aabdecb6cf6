// blanks: leading and trailing blanks are usually layout (a label followed by a
// value, an indented line), so they must stay as the original has them; a doubled
// blank the original does not have is a slip.
#include "editor/checks/characters.h"
#include "editor/checks/closing_punctuation.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

std::u32string_view Leading(std::u32string_view chars) {
  std::size_t n = 0;
  while (n < chars.size() && IsBlank(chars[n])) ++n;
  return chars.substr(0, n);
}

std::u32string_view Trailing(std::u32string_view chars) {
  std::size_t n = 0;
  while (n < chars.size() && IsBlank(chars[chars.size() - 1 - n])) ++n;
  return chars.substr(chars.size() - n);
}

std::string Described(std::u32string_view blanks) {
  if (blanks.empty()) return "none";
  std::string text = std::to_string(blanks.size());
  return text + (blanks.size() == 1 ? " blank" : " blanks");
}

}  // namespace

void CheckBlanks(const ReadPair& pair, Findings& findings) {
  const std::u32string_view original = pair.original.chars;
  const std::u32string_view translated = pair.translated.chars;
  auto add = [&](std::string message) { findings.push_back({CheckKind::Blanks, Severity::Warning, std::move(message)}); };
  const std::u32string_view originalLead = Leading(original), translatedLead = Leading(translated);
  if (originalLead != translatedLead) {
    add("the original starts with " + Described(originalLead) + ", the translation with " + Described(translatedLead));
  }
  const std::u32string_view originalTrail = Trailing(original), translatedTrail = Trailing(translated);
  // "Name: " becomes "名称：" in Chinese and Japanese: the full-width mark holds its space.
  const bool fullWidthHoldsSpace = pair.cjk && translatedTrail.empty() &&
                                   ClosingOf(translated, false, false).kind == Closing::None &&
                                   ClosingOf(translated, true, false).kind != Closing::None;
  const bool allBlank = translatedLead.size() == translated.size();  // told once, as its start
  if (originalTrail != translatedTrail && !fullWidthHoldsSpace && !allBlank) {
    add("the original ends with " + Described(originalTrail) + ", the translation with " + Described(translatedTrail));
  }
  if (pair.original.hasDoubleBlank || !pair.translated.hasDoubleBlank) return;
  const std::size_t innerEnd = translated.size() - translatedTrail.size();
  const std::size_t doubled = translated.find(U"  ", translatedLead.size());
  if (doubled != std::u32string_view::npos && doubled + 2 <= innerEnd) {
    add("a doubled blank at character " + std::to_string(doubled + 1) + " the original does not have");
  }
}

}  // namespace editor::checks
