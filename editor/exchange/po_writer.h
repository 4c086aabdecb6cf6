// The gettext PO form of a language pair, written by GNU gettext's own library:
// a header naming the target language and UTF-8, then one message per string with
// msgctxt "ResFile/ResID", msgid the source text, msgstr the translation (empty
// when there is none), for a stale translation "#, fuzzy" with the source it was
// made against as "#| msgctxt" and "#| msgid" (as msgmerge keeps them), and a "#:"
// reference to the source string's resource file
// and line. A string the translated language lacks carries an extracted comment
// saying so. A string only the translated language has, whose lost source the
// record knows, follows as an obsolete message ("#~"). Lines are wrapped as gettext
// wraps them.
#pragma once

#include <string>

#include "editor/exchange/translation_pair.h"

namespace editor::exchange {

// The file's bytes.
std::string FormatPo(const TranslationPair& pair);

// The message context that names a string, and its reading back: split at the
// first "/", which no resource file name holds. False when `context` holds none.
std::string MessageContext(std::string_view resFile, std::string_view resId);
bool SplitMessageContext(std::string_view context, std::string& resFile, std::string& resId);

}  // namespace editor::exchange
