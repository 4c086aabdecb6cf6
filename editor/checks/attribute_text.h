// A text as the resource files store it, an XML attribute value between double
// quotes ("&amp;" is an ampersand), read the way an XML parser reads it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editor::checks {

// A place where the stored text is no valid attribute value.
struct MarkupFault {
  std::size_t column;  // 1-based, in characters of the stored text
  std::string message;
};

struct AttributeText {
  // The characters the library sees: references decoded; raw tab, CR and LF
  // become blanks, as attribute value normalisation makes them. A view of
  // `storage`, valid until the next read into this object.
  std::u32string_view chars;
  std::vector<MarkupFault> faults;
  // What the checks would otherwise look for in `chars` again and again.
  std::size_t lineFeeds = 0;        // written as references: raw ones are blanks
  std::size_t carriageReturns = 0;
  std::size_t tabs = 0;
  bool hasPercent = false;
  bool hasAmpersand = false;        // "&" in `chars`: an "&amp;" or a faulty "&"
  bool hasCjk = false;              // Chinese or Japanese text
  bool hasDoubleBlank = false;      // two blanks (U+0020) in a row
  bool hasBracket = false;          // ( ) [ ] { } or their full-width forms
  bool hasBlank = false;            // a blank of any width, tab and line breaks included
  std::size_t firstDigit = 0;       // where the first digit (either width) stands; chars.size() for none

  // Where `chars` lie: kept from read to read, grown only for a longer text.
  std::unique_ptr<char32_t[]> storage;
  std::size_t capacity = 0;
};

// Reads `stored`, standard UTF-8 as the working table holds it. Faults: a raw "<"
// or double quote, an "&" that starts no entity of XML (&amp; &lt; &gt; &quot;
// &apos; &#N; &#xH;), a reference to no character, a raw control character. A
// faulty "&" reads as itself.
AttributeText ReadAttributeText(std::string_view stored);
// The same into `into`, reusing its buffers.
void ReadAttributeText(std::string_view stored, AttributeText& into);

// UTF-8 for `chars`, for messages.
std::string ToUtf8(std::u32string_view chars);

}  // namespace editor::checks
