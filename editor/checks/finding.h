// What a check finds in a translated string: its kind, how bad it is, and a message
// that says what to fix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace editor::checks {

// error: the library would fail or show garbage; warning: very likely wrong;
// information: worth a look, often right (a word the dictionary does not know, one
// original translated two ways).
enum class Severity { Warning, Error, Information };

enum class CheckKind {
  Format,             // Delphi Format specifiers differ
  Accelerator,        // accelerator marks (&X, (&X)) differ in number
  Markup,             // not a valid XML attribute value, or line breaks and tabs lost
  Blanks,             // leading, trailing or doubled blanks differ
  Punctuation,        // the closing punctuation differs
  Untranslated,       // the original has a text, the translation none
  Unchanged,          // the translation is the original as it stands
  OnlyInTranslation,  // the original language has no such string: the translation is obsolete
  Stale,              // the original changed since the translation was made against it
  Spelling,           // a word the language's dictionary does not know (editor/spelling)
  Inconsistent,       // the same original has other translations elsewhere
  Numbers,            // the numbers differ (Format items aside)
  DoubledWord,        // a word written twice in a row
  Brackets,           // the brackets differ in number ("（）" as "()")
  HalfWidthColon,     // a Chinese or Japanese text ends with ":" instead of "："
};
inline constexpr int kCheckKindCount = static_cast<int>(CheckKind::HalfWidthColon) + 1;

struct Finding {
  CheckKind kind;
  Severity severity;
  std::string message;

  bool operator==(const Finding&) const = default;
};

using Findings = std::vector<Finding>;

// "format", "accelerator", "markup", "blanks", "punctuation", "untranslated",
// "unchanged", "only-in-translation", "stale", "spelling", "inconsistent", "numbers",
// "doubled-word", "brackets", "half-width-colon": the kind as messages and options
// name it.
std::string_view KindName(CheckKind kind);
// "error", "warning" or "info".
std::string_view SeverityName(Severity severity);

}  // namespace editor::checks
