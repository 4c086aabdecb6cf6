// The XLIFF 1.2 form of a language pair: one <file> per resource file (original =
// "vltrcClass.XML"), one <trans-unit> per string with id = ResID, <source> the
// source text and <target> the translation, both plain text. A translation goes out
// approved with state "translated" (a stale one, made against another source, not
// approved, with state "needs-review-translation" and a note naming the earlier
// source), an empty one with state "needs-translation", one
// the translated language lacks with state "new" and a note; a location context
// names the source string's resource file and line.
#pragma once

#include <string>

#include "editor/exchange/translation_pair.h"

namespace editor::exchange {

// The document's bytes, UTF-8. A text holding a control character that XML 1.0
// cannot carry (other than tab, LF, CR) fails with ETranslationFileError naming
// the string.
std::string FormatXliff(const TranslationPair& pair);

}  // namespace editor::exchange
