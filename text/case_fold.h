// Letter case without regard to the C library's current locale: Unicode's simple
// lower-case mapping, so that "ä" matches "Ä" under the C locale too.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The 16-bit characters of `text` (in the process's code page), each in lower case.
std::u16string FoldCase(std::string_view text);
char16_t FoldCase(char16_t c);

// True when the two texts are equal regardless of letter case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace text
