// The line index of a resource file against the import's own reading of the same
// bytes: every form of file the import reads (UTF-8 with and without a mark, UTF-16
// and UTF-32 with theirs, a code page named by the Resources tag), every line end,
// identifiers that stand twice, files that hold no strings.
#include "editor/logic/resource_string_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/logic/resource_file_reader.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace editor {
namespace {

using namespace std::string_literals;

// Converts the UTF-8 text to UTF-16 units first, then writes each character as two or four bytes
// behind the byte order mark of the chosen form. A NUL in the text is written like any other
// character.
std::string Wide(const std::string& utf8, bool wide32, bool bigEndian) {
  std::u16string units = text::ToUtf16(utf8, "UTF-8");
  // The s suffix keeps the NULs of the UTF-32 marks; as plain literals they would end at the first
  // NUL and lose bytes.
  std::string out = wide32 ? (bigEndian ? "\0\0\xFE\xFF"s : "\xFF\xFE\0\0"s) : (bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s);
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t c = units[i];
    if (wide32 && c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
      // UTF-32 has no surrogates, so a pair becomes one character and the second unit is skipped:
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. UTF-16 output keeps both units
      // as they are.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    const int size = wide32 ? 4 : 2;
    for (int k = 0; k < size; ++k) {
      // Big endian starts with the highest byte, so 0x6253 comes out as 62 53, little endian as 53
      // 62.
      const int shift = 8 * (bigEndian ? size - 1 - k : k);
      out += static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return out;
}

// The last line gets its end too; a case that wants none cuts it off again.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

const std::vector<std::string> kFile = {
    "<?xml version=\"1.1\" encoding=\"utf-8\"?>",
    "<Resources CodePage=\"65001\">",
    "  <StrRes Name=\"Open\" Text=\"\xE6\x89\x93\xE5\xBC\x80 &amp; more\"/>",
    "",
    "  <StrRes Name=\"Close\" Text=\"Schlie\xC3\x9F" "en\"/>",
    "  no string here",
    "  <StrRes Name=\"Quit\"/>",
    "</Resources>",
};
// Lines count from 1 and values stay as written in the file, so &amp; is not resolved. A string
// without a Text attribute has an empty value.
const std::vector<StringLine> kStrings = {
    {3, "Open", "\xE6\x89\x93\xE5\xBC\x80 &amp; more"}, {5, "Close", "Schlie\xC3\x9F" "en"}, {7, "Quit", ""}};

struct Case {
  const char* name;
  std::string bytes;
  std::vector<StringLine> strings;
};

// The expected strings are UTF-8 whatever the encoding of the bytes. The UTF-16 and UTF-32 cases
// still carry CodePage="65001" in their tag, and the mark has to win over it.
std::vector<Case> Cases() {
  const std::string lf = Lines(kFile, "\n");
  const std::string crlf = Lines(kFile, "\r\n");
  const std::vector<StringLine> shifted = {{4, "Open", kStrings[0].value}};
  return {
      {"Utf8LfWithoutMark", lf, kStrings},
      {"Utf8CrLfWithMark", "\xEF\xBB\xBF" + crlf, kStrings},
      {"Utf8CrOnly", Lines(kFile, "\r"), kStrings},
      {"Utf8NoBreakAtTheEnd", lf.substr(0, lf.size() - 1), kStrings},
      {"CrCrLfCountsTwoLines", "<?xml?>\r\r\n<Resources>\r\n" "<S Name=\"Open\" Text=\"" + kStrings[0].value + "\"/>", shifted},
      {"LfCrCountsTwoLines", "<?xml?>\n\r<Resources>\n" "<S Name=\"Open\" Text=\"" + kStrings[0].value + "\"/>", shifted},
      {"Utf16LeWithMark", Wide(crlf, false, false), kStrings},
      {"Utf16BeWithMark", Wide(crlf, false, true), kStrings},
      {"Utf32LeWithMark", Wide(lf, true, false), kStrings},
      {"Utf16BeyondThePlane", Wide("<Resources>\n<S Name=\"a\" Text=\"\xF0\x9F\x98\x80\"/>\n", false, false),
       {{2, "a", "\xF0\x9F\x98\x80"}}},
      {"CodePageOfTheResourcesTag",
       "<?xml?>\r\n<Resources CodePage=\"1252\">\r\n<S Name=\"caf\xE9\" Text=\"\xE9t\xE9\"/>\r\n<S Name=\"b\" Text=\"ok\"/>\r\n",
       {{3, "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, {4, "b", "ok"}}},
      {"NoUtf8AndNoCodePageDropsTheIdentifier",
       "<Resources>\n<S Name=\"caf\xE9\" Text=\"x\"/>\n<S Name=\"b\" Text=\"\xE9\"/>\n", {{3, "b", ""}}},
      {"IdentifierTwice", "<Resources>\n<S Name=\"a\" Text=\"1\"/>\n<S Name=\"a\" Text=\"2\"/>\n",
       {{2, "a", "1"}, {3, "a", "2"}}},
      {"QuotesBeforeTheResourcesLineAreNoStrings", "<S Name=\"x\" Text=\"y\"/>\n<Resources>\n<S Name=\"a\"/>\n",
       {{3, "a", ""}}},
      {"NoResourcesLine", "<?xml?>\n<S Name=\"a\" Text=\"1\"/>\n", {}},
      {"TheFirstNulEndsTheText", "<Resources>\n<S Name=\"a\"/>\n\0<S Name=\"b\"/>\n"s, {{2, "a", ""}}},
      {"NoLines", "", {}},
      {"OnlyTheMark", "\xEF\xBB\xBF", {}},
      {"Utf16MarkOnly", "\xFF\xFE", {}},
      {"Utf16NulFirstIsReadAsRawLines", Wide("\0"s + lf, false, true), {}},
      {"Utf16StartingBeyondThePlane", Wide("\xF0\x9F\x98\x80" + lf, false, false), kStrings},
  };
}

TEST(ResourceStringLines, EachStringStandsOnItsLineAsTheImportReadsIt) {
  // Identifiers come out in the current code page, so the UTF-8 ones in the table match only under
  // this setting.
  text::ScopedCodePage utf8("UTF-8");
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<StringLine> strings = ParseStringLines(c.bytes);
    // Has to stop the test on a difference, since the loop below indexes both lists by the same i.
    ASSERT_EQ(strings.size(), c.strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
      EXPECT_EQ(strings[i].line, c.strings[i].line) << i;
      EXPECT_EQ(strings[i].id, c.strings[i].id) << i;
      EXPECT_EQ(strings[i].value, c.strings[i].value) << i;
    }
    // The identifiers are the import's, one for one.
    const auto imported = ParseResourceStrings(c.bytes);
    ASSERT_EQ(imported->strings.size(), strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(imported->strings[i].id, strings[i].id) << i;
  }
}

// The identifier is converted to the code page, C3 BC to FC and C3 9F to DF, while the value is
// left alone. Comparing with the import alone would not show which bytes both agree on, so they
// are spelled out as well.
TEST(ResourceStringLines, UnderASingleByteCodePageIdentifiersAreTheImports) {
  text::ScopedCodePage cp1252("CP1252");
  const std::string bytes = "<Resources>\n<S Name=\"Gr\xC3\xBC\xC3\x9F" "e\" Text=\"\xE4\xBD\xA0\"/>\n";
  const std::vector<StringLine> strings = ParseStringLines(bytes);
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0].id, ParseResourceStrings(bytes)->strings[0].id);
  EXPECT_EQ(strings[0].id, "Gr\xFC\xDF" "e");
  EXPECT_EQ(strings[0].value, "\xE4\xBD\xA0");  // the file's UTF-8, not the "?" the code page makes of it
}

TEST(ResourceStringLines, AnIdentifierCountsAtItsLastLineCutAsTheTableCutsIt) {
  const std::vector<StringLine> strings = {{2, "a", "1"}, {3, "abcdef", "2"}, {4, "a", "3"}, {5, "abcxyz", "4"}};
  EXPECT_EQ(LinesOfIds(strings), (IdLines{{"a", 4}, {"abcdef", 3}, {"abcxyz", 5}}));
  EXPECT_EQ(LinesOfIds(strings, 3), (IdLines{{"a", 4}, {"abc", 5}}));
  // Keyed by line instead of identifier, so both strings named "a" keep their entry and four
  // remain.
  const std::map<int, StringLine> byLine = StringsByLine(strings);
  ASSERT_EQ(byLine.size(), 4u);
  EXPECT_EQ(byLine.at(3).id, "abcdef");
}

// A path that cannot be opened gives the same empty list as a file without strings.
TEST(ResourceStringLines, AMissingFileHoldsNoStrings) {
  EXPECT_TRUE(ReadStringLines("/nonexistent/folder/vltrcClass.XML").empty());
}

}  // namespace
}  // namespace editor
