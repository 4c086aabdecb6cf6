// The Text list: an ordered list of Text lines, split from and joined into text.
//
// Splitting: a line ends at CR, at LF or at a byte 0; after a line one CR is skipped
// if present and then one LF if present, so CR LF, CR and LF each end one line while
// CR CR LF and LF CR give an extra empty line. A break at the very end adds no empty
// line; the first byte 0 ends the text. Joining follows every line with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace text {

using TextList = std::vector<Text>;

// Calls `onLine(std::string_view line)` for each line of `bytes`, in order, without
// copying; the views point into `bytes`.
template <typename OnLine>
void ForEachLine(std::string_view bytes, OnLine&& onLine) {
  std::size_t pos = 0;
  const std::size_t size = bytes.size();
  while (pos < size && bytes[pos] != '\0') {
    std::size_t end = pos;
    while (end < size && bytes[end] != '\r' && bytes[end] != '\n' && bytes[end] != '\0') ++end;
    onLine(bytes.substr(pos, end - pos));
    pos = end;
    if (pos < size && bytes[pos] == '\r') ++pos;
    if (pos < size && bytes[pos] == '\n') ++pos;
  }
}

TextList SplitLines(std::string_view bytes);
Text JoinLines(const TextList& lines);

// Reads the file's bytes and splits them; no code page or byte-order mark handling.
// Fails as platform::ReadWholeFile does.
TextList LoadTextList(const std::string& path);

// The value of the first line whose name (the part before its first "=") equals
// `name` regardless of letter case; everything after that "=", untrimmed. Empty when
// no line matches.
Text ValueOfName(const TextList& lines, std::string_view name);

}  // namespace text
