/*
 * Cuts quoted values out of a line with a 1-based cursor that one call hands on to the next.
 */
#include "editor/logic/resource_line.h"

namespace editor {

text::Text NextQuotedValue(std::string_view line, std::size_t& position) {
  std::size_t open = position == 0 ? 0 : position - 1;
  if (open >= line.size()) return text::Text();
  open = line.find('"', open);
  if (open == std::string_view::npos) return text::Text();
  std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) {
    position = line.size() + 1;
    return text::Text();
  }
  // With Name="A" at the start of the line, the closing quote has index 7, position becomes 9 and
  // the next search starts at index 8.
  position = close + 2;  // 1-based, just after the closing quote
  return text::Text(line.substr(open + 1, close - open - 1));
}

void SplitResourceLine(std::string_view line, text::Text& id, text::Text& value) {
  std::size_t position = 1;
  id = NextQuotedValue(line, position);
  value = NextQuotedValue(line, position);
}

}  // namespace editor
