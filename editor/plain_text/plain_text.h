// A stored text (the XML attribute form the resource files hold and Save writes:
// "&amp;Copy", "exists.&#13;&#10;Do you") as the translator reads and types it
// ("&Copy", a real line break), and back.
//
// Plain text is UTF-8 with every line break as "\n". Reading decodes the
// references XML 1.1 knows (xml_references.h: &amp; &lt; &gt; &quot; &apos;, &#N;,
// &#xH;, control characters included); "&#13;&#10;", "&#10;" and a lone "&#13;" are line breaks; a raw tab, CR
// or LF is the blank an XML parser makes of it. What is not well-formed (a stray
// "&", an unknown "&nbsp;", a raw "<" or '"') reads as the characters written and
// is noted as loose.
//
// Writing puts "&" "<" ">" '"' and control characters into references as
// xml_references' EncodeReferences does, and each line break into the form asked
// for; a NUL, which no stored text can hold (the table ends a text at it), is left
// out. Given the text as stored before, the untouched start and end keep the
// spellings they had ("&#x26;", "&apos;", a raw ">", "&#10;" among "&#13;&#10;"),
// so that an edit changes only what was edited; loose characters are never kept:
// any write mends them. A well-formed stored text read and written back unchanged
// is the same bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::plain_text {

enum class LineBreak { CrLf, Lf, Cr };

// "&#13;&#10;", "&#10;", "&#13;".
std::string_view StoredLineBreak(LineBreak form);

struct PlainText {
  std::string text;
  // Byte offsets in `text` of the loose characters, each a single byte ("&", "<",
  // '"'): a write stores them as references.
  std::vector<std::size_t> loose;
};

PlainText ToPlain(std::string_view stored);
// The same into `into`, reusing its room: for reading many.
void ToPlain(std::string_view stored, PlainText& into);
// The plain text of `stored` as a view: `stored` itself when it reads as it is
// written (no reference, no raw blank other than " ", nothing loose), else
// `scratch`'s text after reading into it.
std::string_view PlainView(std::string_view stored, PlainText& scratch);

// The stored form of `plain`, line breaks as `breaks`.
std::string ToStored(std::string_view plain, LineBreak breaks);
// The same for an edit of `before` (a stored text): the common start and end keep
// their spellings.
std::string ToStored(std::string_view plain, std::string_view before, LineBreak breaks);

// How much of ToPlain(stored).text the first `storedLength` bytes of `stored`
// hold whole: a reference cut in two holds nothing of its character.
std::size_t PlainLengthOfStoredStart(std::string_view stored, std::size_t storedLength);

// The form of the first line break of a stored text; none when it has none.
std::optional<LineBreak> LineBreakOf(std::string_view stored);
// The form a line break typed into a translation takes: the translation's own,
// else the original's, else CR LF (the resource files' own convention).
LineBreak LineBreakFor(std::string_view original, std::string_view translated);

}  // namespace editor::plain_text
