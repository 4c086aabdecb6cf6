// punctuation: the translation closes as its original does, with "." ":" "?" "!"
// or an ellipsis; in Chinese and Japanese text the full-width forms are equals.
#include "editor/checks/closing_punctuation.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {

void CheckPunctuation(const ReadPair& pair, Findings& findings) {
  // Both sides are read alike, so that a text compared with itself always agrees.
  const ClosingMark original = ClosingOf(pair.original.chars, pair.original.hasCjk, true);
  const ClosingMark translated = ClosingOf(pair.translated.chars, pair.cjk, true);
  if (original.kind == translated.kind) return;
  const std::string originalMark = "'" + ToUtf8(original.written) + "'";
  const std::string translatedMark = "'" + ToUtf8(translated.written) + "'";
  std::string message;
  if (translated.kind == Closing::None) {
    message = "the original ends with " + originalMark + ", the translation does not";
  } else if (original.kind == Closing::None) {
    message = "the translation ends with " + translatedMark + ", the original does not";
  } else {
    message = "the original ends with " + originalMark + ", the translation with " + translatedMark;
  }
  findings.push_back({CheckKind::Punctuation, Severity::Warning, std::move(message)});
}

}  // namespace editor::checks
