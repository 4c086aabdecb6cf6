// How texts cross between Text (the process's code page) and the table.
//
// The table holds every value as standard UTF-8, so that rows are compact and a
// UTF-8 process hands them out without conversion. An assigned value is cut to its
// field's width on the way in; a value read from a table file is kept whole and
// cut when it is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace editor {

// True when every byte is below 0x80.
bool IsAsciiText(std::string_view bytes);

// Text -> standard UTF-8 (bytes invalid in the code page become U+FFFD).
std::string TextToStored(std::string_view text);

// Standard UTF-8 -> Text (characters the code page lacks become "?").
text::Text StoredToText(std::string_view stored);

// The value an assignment of `text` stores: cut at its first NUL and at `width`
// bytes without splitting a character, then held as UTF-8.
std::string AssignedValue(std::string_view text, std::size_t width);

// The Text a stored value reads as, at most `width` bytes.
text::Text ReadValue(std::string_view stored, std::size_t width);
// The same for a value that may be null (read as empty Text), without a copy when
// the value reads as itself; otherwise the Text is made in `scratch`.
std::string_view ReadValueView(std::optional<std::string_view> stored, std::size_t width, std::string& scratch);

// A value taken from a table file, made into one the table can hold: invalid
// UTF-8 repaired with U+FFFD. Returns false when `value` can be held as it is;
// otherwise puts the held form into `held`. The value is not cut: what a file
// holds beyond a width is kept, and only reads are cut.
bool NeedsRepair(std::string_view value, std::string& held);

}  // namespace editor
