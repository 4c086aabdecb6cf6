// Where each string stands in a resource file, so that exchange files can point
// translators (and tools that keep nothing but the reference) at a text's line, and
// such a reference can be followed back to its string.
#pragma once

#include <map>
#include <string>

#include "text/code_page.h"

namespace editor::exchange {

struct LineString {
  text::Text id;      // as the import stores it, in Text
  std::string value;  // the bytes between the quotes: UTF-8 as a rule, references as written
};

// 1-based line -> the string on it, for the lines after the first one holding
// "Resources" that hold an identifier, read as lines of UTF-8 (after a UTF-8
// byte-order mark). A missing file, and one marked as UTF-16 or UTF-32, gives an
// empty map; other read failures raise.
std::map<int, LineString> StringsByLine(const std::string& path);

// Identifier -> its line; an identifier that stands twice counts at its last line,
// as the import's last text does.
std::map<text::Text, int> StringLines(const std::string& path);

}  // namespace editor::exchange
