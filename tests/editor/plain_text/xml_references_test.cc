// Resource file texts to plain text and back: what translators see of the
// references, and the form a changed text is written in.
#include "editor/plain_text/xml_references.h"

#include <gtest/gtest.h>

namespace editor::plain_text {
namespace {

TEST(XmlReferences, DecodeTakesTheReferencesXmlKnowsAndLeavesTheRestAsWritten) {
  const struct {
    const char* written;
    const char* plain;
  } cases[] = {
      {"Find &amp; Replace", "Find & Replace"},
      {"&amp;File", "&File"},
      {"\xE6\x96\x87\xE4\xBB\xB6(&amp;F)", "\xE6\x96\x87\xE4\xBB\xB6(&F)"},
      {"Write cells as &amp;nbsp;", "Write cells as &nbsp;"},
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
      {"&#65;&#x42;&#X43;", "AB&#X43;"},          // the hexadecimal x is lower case in XML
      {"&#x1F600;", "\xF0\x9F\x98\x80"},           // beyond the 16-bit plane: four bytes
      {"Line&#xA;Two&#9;&#13;", "Line\nTwo\t\r"},
      {"&#0; &#x1; &#xD800; &#x110000;", "&#0; &#x1; &#xD800; &#x110000;"},  // not XML characters
      {"Tom & Jerry; &nbsp; &unknown; &", "Tom & Jerry; &nbsp; &unknown; &"},
      {"&amp", "&amp"},
      {"&;&#;&#x;", "&;&#;&#x;"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeReferences(c.written), c.plain) << c.written;
}

TEST(XmlReferences, EncodeWritesWhatTheLineReaderTakesBackUnchanged) {
  const struct {
    const char* plain;
    const char* written;
  } cases[] = {
      {"Find & Replace", "Find &amp; Replace"},
      {"Say \"hi\" <now>", "Say &quot;hi&quot; &lt;now&gt;"},
      {"Author's name", "Author's name"},
      {"Line\nTwo\tTab\rCR", "Line&#xA;Two&#x9;Tab&#xD;CR"},
      {"\xF0\x9F\x98\x80 \xE4\xB8\xAD", "\xF0\x9F\x98\x80 \xE4\xB8\xAD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeReferences(c.plain), c.written) << c.plain;
    EXPECT_EQ(DecodeReferences(c.written), c.plain) << c.plain;
    EXPECT_EQ(EncodeReferences(c.plain).find('"'), std::string::npos);
  }
  // Other controls are written as references too, so that no line breaks.
  EXPECT_EQ(EncodeReferences("a\x01\x1F\x7F"), "a&#x1;&#x1F;&#x7F;");
}

}  // namespace
}  // namespace editor::plain_text
