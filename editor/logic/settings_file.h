// The settings file beside the editor: two lines, "Original=<language>" and
// "Translated=<language>", CR LF ended, no byte-order mark.
#pragma once

#include <optional>
#include <string>

#include "text/code_page.h"
#include "text/text_list.h"

namespace editor {

struct LanguagePair {
  text::Text original;
  text::Text translated;
};

// The pair the file names (names looked up regardless of letter case, values
// untrimmed, a missing name giving an empty value); nothing when the file does not
// exist. An unreadable file raises as platform::ReadWholeFile does.
std::optional<LanguagePair> ReadSettingsFile(const std::string& path);

// Writes the two lines, replacing the file atomically. A name holding a control
// character is no language and is written empty: a line break in it would break
// the file at the next start.
void WriteSettingsFile(const std::string& path, const LanguagePair& pair);

// The index of the first of `names` that equals `value` as a whole regardless of
// letter case; -1 when none does (an empty value included).
int FindLanguage(const text::TextList& names, const text::Text& value);

}  // namespace editor
