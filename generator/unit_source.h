// The text of a generated unit, piece by piece: the head up to "const resXML =",
// one string line per resource line, and the tail. Every line ends with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace generator {

// The longest text a string literal may hold between its apostrophes; longer texts are
// written as several literals joined by "+" on the same line.
inline constexpr std::size_t kMaxLiteralBytes = 255;

// The comment box, "unit <name>;" and the lines down to "const resXML =".
void AppendUnitHead(std::string& out, std::string_view unitName);

// "'';", "initialization", the registration and "end.".
void AppendUnitTail(std::string& out);

// One string line for the converted text: an apostrophe, the text with every
// apostrophe doubled, an apostrophe and "+". A text longer than kMaxLiteralBytes is
// cut into literals joined by "+", never inside a doubled apostrophe or a multi-byte
// character; a CR or LF (which lenient UTF-8 forms can decode to) is written as the
// control string #13 or #10 between two literals, so that the unit still compiles.
// `mayHoldBreaks` false promises that the text holds neither.
void AppendStringLine(std::string& out, std::string_view text, bool mayHoldBreaks = true);

// The same for a text that comes in pieces, as several literals: the string line
// AppendStringLine writes for a text over kMaxLiteralBytes. Each piece must end at
// the end of a character of the code page.
class StringLineWriter {
 public:
  explicit StringLineWriter(std::string& out);  // the opening apostrophe
  void Add(std::string_view piece);
  void End();  // the closing apostrophe, "+" and the line break

 private:
  std::string& out_;
  std::size_t literalBytes_ = 0;
};

}  // namespace generator
