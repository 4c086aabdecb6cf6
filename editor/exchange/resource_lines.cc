/*
 * Finds the line each string of a resource file stands on. StringsByLine reads the file whole,
 * passes over everything up to the first line with "Resources" and splits the lines after it;
 * StringLines turns that map round.
 */
#include "editor/exchange/resource_lines.h"

#include <string_view>

#include "editor/logic/resource_line.h"
#include "platform/files.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace editor::exchange {

std::map<int, LineString> StringsByLine(const std::string& path) {
  std::map<int, LineString> strings;
  if (!platform::FileExists(path)) return strings;
  const std::string whole = platform::ReadWholeFile(path);
  std::string_view bytes = whole;
  // A UTF-16 or UTF-32 file is no line of UTF-8 bytes: its lines are the import's
  // business alone.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with(std::string_view("\0\0", 2))) {
    // FF FE opens the UTF-32 little-endian mark too, and two zero bytes the big-endian one.
    return strings;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const text::TextList lines = text::SplitLines(bytes);
  std::size_t start = 0;
  while (start < lines.size() && lines[start].find("Resources") == text::Text::npos) ++start;
  text::Text id, value;
  for (std::size_t i = start + 1; i < lines.size(); ++i) {
    SplitResourceLine(lines[i], id, value);
    if (id.empty()) continue;
    text::Text key = text::Utf8ToText(id);
    if (!key.empty()) strings[static_cast<int>(i + 1)] = LineString{std::move(key), value};
  }
  return strings;
}

std::map<text::Text, int> StringLines(const std::string& path) {
  std::map<text::Text, int> lines;
  for (const auto& [line, string] : StringsByLine(path)) lines[string.id] = line;
  return lines;
}

}  // namespace editor::exchange
