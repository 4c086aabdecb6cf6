// The translation checks of one string: its Original and Translated texts as the
// working table holds them (UTF-8 in the XML attribute form the resource files
// store, "&amp;" an ampersand; nullopt for a null field) give the findings, in
// this order:
//   untranslated         warning  the original has a text, the translation is null or empty
//   only-in-translation  warning  the translation has a text, the original is null
//   markup               error    the translation is no valid attribute value (raw "<",
//                                 '"' or "&", an unknown entity), or it loses the
//                                 original's line breaks and tabs (&#10; &#13; &#9;)
//   format               error    Delphi Format specifiers take other arguments, or
//                                 arguments of another kind, than the original's
//   accelerator          warning  the number of accelerator marks differs; error when
//                                 the original has one and the translation more
//   blanks               warning  leading or trailing blanks differ; a doubled blank
//                                 the original does not have
//   punctuation          warning  the closing . : ? ! ... … differ (full-width forms
//                                 are equals in Chinese and Japanese text)
//   stale                warning  the Original the translation was made against (when
//                                 known) is not the present one
//   numbers              warning  the numbers differ (those of Format items aside)
//   doubled-word         warning  a word twice in a row the original does not double
//   brackets             warning  ( ) [ ] { } differ in number, full-width forms as
//                                 their equals and the "(&X)" accelerator form aside
//   half-width-colon     warning  a Chinese or Japanese translation ends with ":"
//   unchanged            warning  the translation is the original as it stands, and
//                                 the original has two words or more: a single word
//                                 ("Name", "OK", "Zoom") is often the same in both;
//                                 but when the translations are written in another
//                                 script, any Latin word that is no acronym or
//                                 product name ("Delete"; not "HTML", "iPhone")
// Stale comes right after the markup faults of the translation; an untranslated
// string has no other findings; an empty original gives only the
// markup findings of the translation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/checks/finding.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {

using StoredText = std::optional<std::string_view>;

// What a translation was made against: the Original recorded when it was posted,
// imported or last reviewed; none when nothing is recorded (no stale finding then).
// An obsolete string's message shows it too.
using MadeAgainst = std::optional<std::string_view>;

Findings CheckTranslation(StoredText original, StoredText translated, MadeAgainst madeAgainst = std::nullopt);

// The same, reusing its buffers from string to string: for checking many.
class TranslationChecker {
 public:
  // Replaces `findings` with those of the pair.
  void Check(StoredText original, StoredText translated, Findings& findings);
  void Check(StoredText original, StoredText translated, MadeAgainst madeAgainst, Findings& findings);

  // The translations are written in another script than the Latin originals (a
  // Chinese, Japanese or Russian translation): a single word left as it is counts
  // as unchanged.
  void SetTranslationInOtherScript(bool other) { otherScript_ = other; }

 private:
  ReadPair pair_;
  bool otherScript_ = false;
  // The Original pair_.original was read from: a text checked against several
  // translations in a row (a replace's preview checks before and after) is read
  // once.
  std::string originalRead_;
  bool haveOriginal_ = false;
};

}  // namespace editor::checks
