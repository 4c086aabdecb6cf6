/*
 * Checks the current code page, the conversions to and from UTF-16, and the helpers that walk text
 * by whole characters. The conversions here are given a code page by name, while CutToWidth and
 * CharLengthAt follow the current one, so their tests set it with a scoped object that puts the
 * old one back.
 */
#include "text/code_page.h"

#include <gtest/gtest.h>

#include "platform/failures.h"

namespace text {
namespace {

TEST(CodePage, SetterSwitchesAndRestores) {
  std::string before = CodePage();
  {
    ScopedCodePage cp936("CP936");
    EXPECT_EQ(CodePage(), "CP936");
    EXPECT_FALSE(CodePageIsUtf8());
  }
  EXPECT_EQ(CodePage(), before);
  // An unknown name raises and leaves the current code page as it was.
  EXPECT_THROW(SetCodePage("NO-SUCH-CODEPAGE"), platform::EConvertError);
  EXPECT_EQ(CodePage(), before);
}

TEST(CodePage, WindowsNumbersNameIconvCodePages) {
  EXPECT_EQ(CodePageName(936), "CP936");
  EXPECT_EQ(CodePageName(1252), "CP1252");
  EXPECT_EQ(CodePageName(65001), "UTF-8");
}

TEST(CodePage, EveryLanguageCodePageConverts) {
  for (int number : {1250, 1251, 1252, 1253, 1254, 1256, 1257, 932, 936, 950}) {
    std::u16string chars = ToUtf16("abc", CodePageName(number));
    EXPECT_EQ(chars, u"abc") << number;
    EXPECT_EQ(FromUtf16(u"abc", CodePageName(number)), "abc") << number;
  }
}

TEST(CodePage, ConvertsBothWaysAndSubstitutes) {
  EXPECT_EQ(ToUtf16("\xD6\xD0", "CP936"), u"\u4E2D");
  EXPECT_EQ(FromUtf16(u"\u4E2D", "CP936"), "\xD6\xD0");
  // CP1252 has no such character, so a question mark takes its place.
  EXPECT_EQ(FromUtf16(u"a\u4E2Db", "CP1252"), "a?b");
  EXPECT_EQ(FromUtf16(u"\U0001F600", "CP1252"), "?");        // a pair gives one substitute
  EXPECT_EQ(FromUtf16(std::u16string{u'x', u'\xD800'}, "CP1252"), "x?");  // a lone surrogate
  EXPECT_EQ(ToUtf16("a\x81", "CP1252"), u"a\uFFFD");          // byte not in the code page
  EXPECT_EQ(ToUtf16("a\xD6", "CP936"), u"a\uFFFD");           // lead byte without its trail
  // Neither byte can occur in UTF-8, and each gets its own replacement character.
  EXPECT_EQ(ToUtf16("\xFF\xFE", "UTF-8"), u"\uFFFD\uFFFD");
}

struct CutCase {
  const char* codePage;
  std::string text;
  std::size_t width;
  std::string expected;
};

class CutToWidthTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutToWidthTest, NeverSplitsACharacter) {
  ScopedCodePage codePage(GetParam().codePage);
  EXPECT_EQ(CutToWidth(GetParam().text, GetParam().width), GetParam().expected);
}

// The width counts bytes. In "ab" plus a three-byte character, width 4 leaves room for only two of
// the three, so the cut falls back to "ab", while width 5 takes it whole. CP936 at width 4 keeps 1
// + 2 bytes, as the next pair would make 5.
INSTANTIATE_TEST_SUITE_P(
    CodePages, CutToWidthTest,
    ::testing::Values(CutCase{"UTF-8", "abc", 5, "abc"},
                      CutCase{"UTF-8", "abcdef", 3, "abc"},
                      CutCase{"UTF-8", "ab\xE4\xB8\xAD", 4, "ab"},
                      CutCase{"UTF-8", "ab\xE4\xB8\xAD", 5, "ab\xE4\xB8\xAD"},
                      CutCase{"UTF-8", "a\xF0\x9F\x98\x80", 4, "a"},
                      CutCase{"CP1252", "\xE9\xE9\xE9", 2, "\xE9\xE9"},
                      CutCase{"CP936", "a\xD6\xD0\xCE\xC4", 4, "a\xD6\xD0"},
                      CutCase{"CP936", "a\xD6\xD0\xCE\xC4", 5, "a\xD6\xD0\xCE\xC4"},
                      CutCase{"CP932", "\x82\xA0\x82\xA2", 3, "\x82\xA0"}));

TEST(CharLengthAt, StepsDoubleByteCharactersWhole) {
  ScopedCodePage cp936("CP936");
  std::string text = "\x81\x5C" "\\";  // the trail byte 0x5C is not a backslash
  EXPECT_EQ(CharLengthAt(text, 0), 2u);
  EXPECT_EQ(CharLengthAt(text, 2), 1u);
  // At the end of the text the length is 0, so a loop that steps by it must test for the end
  // itself.
  EXPECT_EQ(CharLengthAt(text, 3), 0u);
}

}  // namespace
}  // namespace text
