// UTF-8 conversion, both ways, by the tool set's own rules.
//
// Decoding is lenient where the old tools were: overlong forms and surrogate values
// pass as they come, and a start byte's bit 0x20 alone decides between one and two
// continuation bytes; a start byte F0-F7 with three continuation bytes is a four-byte
// sequence giving a surrogate pair. A sequence cut short by the end, or a byte outside
// 0x80-0xBF where a continuation byte is needed, makes the whole result empty. A
// leading byte-order mark is kept as U+FEFF.
#pragma once

#include <string>
#include <string_view>

#include "text/code_page.h"

namespace text {

// Decodes `bytes` into `chars`; false (and `chars` empty) when not well-formed.
bool DecodeUtf8(std::string_view bytes, std::u16string& chars);

// One code point (below U+110000, surrogates included) as one to four bytes.
void AppendUtf8(std::string& out, char32_t c);

// Each 16-bit unit as one, two or three bytes; a surrogate pair as four bytes, a lone
// surrogate as three. No byte-order mark is added.
std::string EncodeUtf8(std::u16string_view chars);

// True when `bytes` is standard, shortest-form UTF-8 without surrogate values: under
// a UTF-8 code page such bytes convert to themselves.
bool IsStrictUtf8(std::string_view bytes);
// The length of the standard UTF-8 sequence `bytes` begins with, as IsStrictUtf8
// counts standard: 1 to 4; 0 when it begins with none, -1 when `bytes` ends (or is
// empty) before that can be told.
int StrictUtf8SequenceLength(std::string_view bytes);

// UTF-8 -> Text in the process's code page. `wellFormed`, when given, tells whether
// the bytes decoded; when they did not the result is empty.
Text Utf8ToText(std::string_view bytes, bool* wellFormed = nullptr);

// Text in the process's code page -> UTF-8. Never fails.
std::string TextToUtf8(std::string_view text);

}  // namespace text
