/*
 * Scans a line for quoted parts, carrying a 1-based position from one call to the next.
 */
#include "editor/logic/resource_line.h"

namespace editor {

std::string_view NextQuotedView(std::string_view line, std::size_t& position) {
  // Positions 0 and 1 both mean the first byte.
  std::size_t open = position == 0 ? 0 : position - 1;
  if (open >= line.size()) return std::string_view();
  open = line.find('"', open);
  if (open == std::string_view::npos) return std::string_view();
  std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) {
    position = line.size() + 1;
    return std::string_view();
  }
  // In x "ab" "c" the quotes of ab are at bytes 2 and 5, so the position becomes 7 and the next
  // search starts at byte 6.
  position = close + 2;  // 1-based, just after the closing quote
  return line.substr(open + 1, close - open - 1);
}

text::Text NextQuotedValue(std::string_view line, std::size_t& position) {
  return text::Text(NextQuotedView(line, position));
}

void SplitResourceLine(std::string_view line, text::Text& id, text::Text& value) {
  std::size_t position = 1;
  id = NextQuotedValue(line, position);
  value = NextQuotedValue(line, position);
}

}  // namespace editor
