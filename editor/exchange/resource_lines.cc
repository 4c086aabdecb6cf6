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
  text::TextList lines = text::LoadTextList(path);
  if (!lines.empty() && lines[0].starts_with("\xEF\xBB\xBF")) lines[0].erase(0, 3);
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
