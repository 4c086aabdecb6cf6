/*
 * Splits bytes into lines, joins lines again and looks up values in name=value lines. Loading a
 * file is reading it and splitting the result.
 */
#include "text/text_list.h"

#include "platform/files.h"
#include "text/case_fold.h"

namespace text {

TextList SplitLines(std::string_view bytes) {
  TextList lines;
  ForEachLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

Text JoinLines(const TextList& lines) {
  std::size_t size = 0;
  for (const Text& line : lines) size += line.size() + 2;
  Text joined;
  joined.reserve(size);
  for (const Text& line : lines) {
    joined += line;
    joined += "\r\n";
  }
  return joined;
}

TextList LoadTextList(const std::string& path) { return SplitLines(platform::ReadWholeFile(path)); }

Text ValueOfName(const TextList& lines, std::string_view name) {
  const std::u16string wanted = FoldCase(name);
  for (const Text& line : lines) {
    std::size_t equals = line.find('=');
    if (equals == Text::npos) continue;
    // Spaces count as part of the name, so "Path =x" does not answer to "path". In "a=b=c" the
    // name is "a" and the value "b=c".
    if (FoldCase(std::string_view(line).substr(0, equals)) == wanted) return line.substr(equals + 1);
  }
  return Text();
}

}  // namespace text
