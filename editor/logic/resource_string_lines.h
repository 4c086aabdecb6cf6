// Where each string stands in a resource file, read as the import reads the file
// (resource_file_reader.h): the file's form decides, so the lines of a UTF-16 or
// UTF-32 file with a mark count as those of a UTF-8 one, and identifiers come out as
// the import stores them (a code-page file's read in its code page, one the import
// drops left out). Lines are 1-based and split as the Text list splits them; only
// lines after the first one holding "Resources" hold strings.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace editor {

struct StringLine {
  int line = 0;
  text::Text id;      // as the import stores it, uncut
  std::string value;  // UTF-8, references as written: the file's bytes when they are
                      // UTF-8, else the text as the import read it
};

// The strings of the file in file order, an identifier that stands twice included.
// A missing file, a file without lines and one without a "Resources" line give
// none; other read failures raise as platform::ReadWholeFile does.
std::vector<StringLine> ReadStringLines(const std::string& path);
// The same for the bytes of a file, read already.
std::vector<StringLine> ParseStringLines(std::string_view bytes);

// Identifier -> line, each identifier cut to `idWidth` bytes as the table cuts it
// (0: uncut); one that stands twice counts at its last line, as the import's last
// text does.
using IdLines = std::map<text::Text, int, std::less<>>;
IdLines LinesOfIds(const std::vector<StringLine>& strings, std::size_t idWidth = 0);

// Line -> the string on it.
std::map<int, StringLine> StringsByLine(std::vector<StringLine> strings);

}  // namespace editor
