// The XML references inside resource file texts, decoded for exchange files and
// written again the way the resource files hold them.
//
// The resource files keep their texts as they stand between the quotes, so an
// ampersand arrives as "&amp;" and a menu accelerator as "&amp;File". Translation
// tools want the plain text ("&File"); coming back, the plain text has to be put into
// the form that the line reader takes back unchanged: no double quote, no line break.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace editor::plain_text {

// UTF-8 with references as written -> plain UTF-8. Decodes &amp; &lt; &gt; &quot;
// &apos; and character references (&#N; &#xH;) to characters XML 1.0 allows;
// anything else (an unknown name, a bare ampersand, "&#0;", a surrogate) stays
// literally as written.
std::string DecodeReferences(std::string_view written);

// The reference at the start of `written` ("&amp;", "&#65;", "&#x1F600;"): the
// character and the reference's length in bytes; none when `written` starts with
// anything else. DecodeReferences reads XML 1.0's references; the resource files
// are XML 1.1, which also refers to the control characters U+0001-U+001F.
enum class XmlVersion { Xml10, Xml11 };
struct Reference {
  char32_t c;
  std::size_t length;
};
std::optional<Reference> ReadReference(std::string_view written, XmlVersion version = XmlVersion::Xml10);

// Plain UTF-8 -> the form a resource file holds: & < > " as &amp; &lt; &gt; &quot;,
// tab, LF and CR and the other C0 controls as &#xH;. Apostrophes and everything
// else stay as they are.
std::string EncodeReferences(std::string_view plain);
// The same, appended to `written`.
void AppendEncoded(std::string& written, std::string_view plain);

}  // namespace editor::plain_text
