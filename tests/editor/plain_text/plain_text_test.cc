// Stored texts as the translator reads and types them, and back in the form Save
// writes: every reference, every line break, loose characters, and edits that
// change only what was edited.
#include "editor/plain_text/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor::plain_text {
namespace {

TEST(PlainText, ReadsEveryReferenceAndLineBreakAsTheTranslatorSeesIt) {
  const struct {
    const char* stored;
    const char* plain;
  } cases[] = {
      {"&amp;Copy", "&Copy"},
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
      {"&#65;&#x42;&#x26;&#169;&#xa9;", "AB&\xC2\xA9\xC2\xA9"},
      {"&#x1F600; &#128512;", "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},  // outside the BMP
      {"\xF0\x9F\x98\x80 \xE4\xB8\xAD(&amp;F)", "\xF0\x9F\x98\x80 \xE4\xB8\xAD(&F)"},
      {"exists.&#13;&#10;Do you", "exists.\nDo you"},
      {"a&#xD;&#xA;b&#13;&#xA;c", "a\nb\nc"},
      {"one&#10;two&#13;three", "one\ntwo\nthree"},  // LF alone, CR alone
      {"&#13;&#13;&#10;", "\n\n"},                    // CR, then CR LF
      {"col&#9;tab", "col\ttab"},
      {"&#x1;&#31;", "\x01\x1F"},                    // XML 1.1 refers to control characters
      {"raw\ttab\r\nand\nlf", "raw tab and lf"},       // what the XML parser makes of raw ones
      {"100% > 99", "100% > 99"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const PlainText plain = ToPlain(c.stored);
    EXPECT_EQ(plain.text, c.plain) << c.stored;
    EXPECT_TRUE(plain.loose.empty()) << c.stored;
  }
}

TEST(PlainText, TextsThatAreNoWellFormedStoredFormReadAsWrittenAndAreMendedOnWrite) {
  const struct {
    const char* stored;
    const char* plain;
    std::vector<std::size_t> loose;
    const char* written;
  } cases[] = {
      {"Save & Exit", "Save & Exit", {5}, "Save &amp; Exit"},
      {"&", "&", {0}, "&amp;"},
      {"a &nbsp; b", "a &nbsp; b", {2}, "a &amp;nbsp; b"},
      {"&amp", "&amp", {0}, "&amp;amp"},
      {"&#0;&#xD800;", "&#0;&#xD800;", {0, 4}, "&amp;#0;&amp;#xD800;"},
      {"1 < 2 \"q\"", "1 < 2 \"q\"", {2, 6, 8}, "1 &lt; 2 &quot;q&quot;"},
      {"bell\x07", "bell\x07", {4}, "bell&#x7;"},
  };
  for (const auto& c : cases) {
    const PlainText plain = ToPlain(c.stored);
    EXPECT_EQ(plain.text, c.plain) << c.stored;
    EXPECT_EQ(plain.loose, c.loose) << c.stored;
    EXPECT_EQ(ToStored(plain.text, c.stored, LineBreak::CrLf), c.written) << c.stored;
    EXPECT_EQ(ToStored(plain.text, LineBreak::CrLf), c.written) << c.stored;
  }
}

TEST(PlainText, TypedTextIsStoredInTheFormSaveWrites) {
  const struct {
    std::string_view plain;
    LineBreak breaks;
    const char* stored;
  } cases[] = {
      {"&Copiar", LineBreak::CrLf, "&amp;Copiar"},
      {"Tom & Jerry <3 \"quoted\" it's", LineBreak::CrLf, "Tom &amp; Jerry &lt;3 &quot;quoted&quot; it's"},
      {"one\ntwo", LineBreak::CrLf, "one&#13;&#10;two"},
      {"one\ntwo", LineBreak::Lf, "one&#10;two"},
      {"one\ntwo", LineBreak::Cr, "one&#13;two"},
      {"pasted\r\nCR LF\rCR", LineBreak::CrLf, "pasted&#13;&#10;CR LF&#13;&#10;CR"},
      {"\n\n", LineBreak::Lf, "&#10;&#10;"},
      {"tab\there", LineBreak::CrLf, "tab&#x9;here"},
      {std::string_view("nul\0\0left out", 13), LineBreak::CrLf, "nulleft out"},
      {"\xF0\x9F\x98\x80\xE4\xB8\xAD", LineBreak::CrLf, "\xF0\x9F\x98\x80\xE4\xB8\xAD"},
      {"", LineBreak::CrLf, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToStored(c.plain, c.breaks), c.stored) << c.plain;
    if (c.plain.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos) {
      EXPECT_EQ(ToPlain(c.stored).text, c.plain);
    }
  }
}

TEST(PlainText, WellFormedStoredTextsComeBackAsTheyWere) {
  const char* stored[] = {
      "&amp;Copy",
      "&#x26;Copy &apos;it&apos; &#169;",
      "exists.&#13;&#10;Do you&#10;mixed&#13;breaks&#xD;&#xA;",
      "raw\ttab\r\n and > raw",
      "&#x1F600; \xF0\x9F\x98\x80 &#128512;",
      "&lt;&gt;&quot;&#9;",
      "",
  };
  for (const char* text : stored) {
    EXPECT_EQ(ToStored(ToPlain(text).text, text, LineBreak::CrLf), text) << text;
  }
}

TEST(PlainText, AnEditKeepsTheSpellingsOfWhatItDidNotTouch) {
  const struct {
    const char* before;
    const char* plain;
    const char* after;
  } cases[] = {
      // Typed at the end, in the middle, at the start.
      {"&#x26;Copy&#10;x", "&Copy\nxy", "&#x26;Copy&#10;xy"},
      {"&#x26;Copy&#10;x", "&Copy it\nx", "&#x26;Copy it&#10;x"},
      {"&#x26;Copy&#10;x", "A&Copy\nx", "A&#x26;Copy&#10;x"},
      // A new line break takes the form asked for; the old ones stay.
      {"a&#10;b", "a\nb\nc", "a&#10;b&#13;&#10;c"},
      // A reference replaced whole, or cut into: it is written anew.
      {"x&#169;y", "x(c)y", "x(c)y"},
      {"&#x1F600;", "\xF0\x9F\x98\x81", "\xF0\x9F\x98\x81"},
      // Everything removed, everything new.
      {"&apos;q&apos;", "", ""},
      {"", "<new>", "&lt;new&gt;"},
      // A loose "&" is mended, the well-formed rest kept.
      {"&apos;Save & Exit&apos;", "'Save & Exit!'", "&apos;Save &amp; Exit!&apos;"},
      // Multi-byte characters that share their first bytes.
      {"\xC3\xA4x", "\xC3\xB6x", "\xC3\xB6x"},
      {"x\xC3\xA4", "x\xC3\xB6", "x\xC3\xB6"},
      // A kept CR and a line feed brought next to it stay two line breaks.
      {"a&#13;x&#10;b", "a\n\nb", "a&#13;&#10;&#10;b"},
      {"&#10;", "y\n\n", "y&#13;&#10;&#10;"},
      // A repeated text: the common start and end overlap.
      {"aa&#10;aa", "aa\naa\naa", "aa&#10;aa&#13;&#10;aa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToStored(c.plain, c.before, LineBreak::CrLf), c.after) << c.before << " -> " << c.plain;
    EXPECT_EQ(ToPlain(ToStored(c.plain, c.before, LineBreak::CrLf)).text, c.plain) << c.before;
  }
  // A CR LF pasted before the kept LF is one line break.
  EXPECT_EQ(ToStored("x\r\n", "&#10;", LineBreak::CrLf), "x&#13;&#10;");
}

TEST(PlainText, ALineBreakTypedFollowsTheTranslationThenTheOriginal) {
  EXPECT_EQ(LineBreakOf("no break &amp; none"), std::nullopt);
  EXPECT_EQ(LineBreakOf("a&#13;&#10;b&#10;"), LineBreak::CrLf);
  EXPECT_EQ(LineBreakOf("a&#xA;b&#13;&#10;"), LineBreak::Lf);
  EXPECT_EQ(LineBreakOf("a&#13;b"), LineBreak::Cr);
  EXPECT_EQ(LineBreakOf("& &#13;"), LineBreak::Cr);
  EXPECT_EQ(LineBreakFor("a&#10;b", "x&#13;y"), LineBreak::Cr);
  EXPECT_EQ(LineBreakFor("a&#10;b", "xy"), LineBreak::Lf);
  EXPECT_EQ(LineBreakFor("ab", "xy"), LineBreak::CrLf);
}

}  // namespace
}  // namespace editor::plain_text

namespace editor::plain_text {
namespace {

// Seeded random stored texts made of every kind of piece, and random edits of
// their plain text: a well-formed text comes back byte for byte, and whatever the
// edit, the stored form reads back as exactly the plain text typed.
TEST(PlainText, RandomTextsAndEditsKeepTheirOracles) {
  const char* wellFormed[] = {"a", "Z", " ", "\xC3\xA4", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "&amp;", "&lt;", "&gt;",
                              "&quot;", "&apos;", "&#65;", "&#x26;", "&#169;", "&#x1F600;", "&#13;&#10;", "&#10;",
                              "&#13;", "&#xD;&#xA;", "&#9;", "\t", ">", "%s", "'"};
  const char* loose[] = {"&", "<", "\"", "&nbsp;", "&#0;", "\x01"};
  const char* typed[] = {"x", "&", "<", ">", "\"", "\n", "\r\n", "\t", "\xC3\xB6", "\xF0\x9F\x98\x81", " "};
  std::uint64_t state = 24;
  auto next = [&](std::size_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((state >> 33) % below);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string stored;
    bool isWellFormed = true;
    for (std::size_t n = next(12); n > 0; --n) {
      if (next(10) == 0) {
        stored += loose[next(std::size(loose))];
        isWellFormed = false;
      } else {
        stored += wellFormed[next(std::size(wellFormed))];
      }
    }
    const LineBreak breaks = static_cast<LineBreak>(next(3));
    const std::string plain = ToPlain(stored).text;
    if (isWellFormed) {
      EXPECT_EQ(ToStored(plain, stored, breaks), stored);
    }
    // An edit: a stretch of the plain text (between characters) replaced by typed text.
    std::vector<std::size_t> boundaries = {0};
    for (std::size_t i = 1; i <= plain.size(); ++i) {
      if (i == plain.size() || (plain[i] & 0xC0) != 0x80) boundaries.push_back(i);
    }
    const std::size_t from = boundaries[next(boundaries.size())];
    const std::size_t to = std::max(from, boundaries[next(boundaries.size())]);
    std::string edited = plain.substr(0, from);
    for (std::size_t n = next(4); n > 0; --n) edited += typed[next(std::size(typed))];
    edited += plain.substr(to);
    const std::string written = ToStored(edited, stored, breaks);
    std::string expected = edited;  // line breaks read back as "\n"
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.replace(at, 2, "\n");
    for (char& c : expected) c = c == '\r' ? '\n' : c;
    const PlainText back = ToPlain(written);
    EXPECT_EQ(back.text, expected) << stored << " edited to " << edited << " written " << written;
    EXPECT_TRUE(back.loose.empty()) << written;
    EXPECT_EQ(written.find('"'), std::string::npos) << written;
  }
}

}  // namespace
}  // namespace editor::plain_text
