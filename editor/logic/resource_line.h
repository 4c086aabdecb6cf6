// The resource line scanner: a line yields the text between its first and second
// double quotes (the identifier) and between its third and fourth (the text), taken
// exactly as written, entity references included.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/code_page.h"

namespace editor {

// From the 1-based `position`: the text between the next two double quotes, and
// `position` just after the second. No quote: empty, position unchanged. One quote
// only: empty, position past the end of the line.
text::Text NextQuotedValue(std::string_view line, std::size_t& position);
// The same as a view into `line`.
std::string_view NextQuotedView(std::string_view line, std::size_t& position);

// The identifier and the text of a line; an empty identifier means the line holds
// no string.
void SplitResourceLine(std::string_view line, text::Text& id, text::Text& value);

}  // namespace editor
