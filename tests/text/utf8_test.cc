/*
 * Exercises the lenient UTF-8 decoder, the encoder and the conversions between UTF-8 and Text. A
 * table of named byte strings drives the decoder, while the Utf8Text tests run whole conversions
 * under a chosen code page. That page is process-wide state, so those tests hold a ScopedCodePage
 * that puts the earlier one back, and they need an iconv that knows the names used.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// Rows that are not well-formed expect empty chars.
struct DecodeCase {
  const char* name;
  std::string bytes;
  bool wellFormed;
  std::u16string chars;
};

class DecodeUtf8Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, Decodes) {
  // Starting with content shows that the decoder replaces the output, and empties it on failure,
  // instead of appending.
  std::u16string chars = u"junk";
  EXPECT_EQ(DecodeUtf8(GetParam().bytes, chars), GetParam().wellFormed);
  EXPECT_EQ(chars, GetParam().chars);
}

// In ValueCutToSixteenBits, FF keeps its low six bits, 3F, and two continuation bytes make 3FFFF,
// which is stored as FFFF. Literals are split before letters such as A because a hex escape would
// swallow them as further digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, DecodeUtf8Test,
    ::testing::Values(
        DecodeCase{"Empty", "", true, u""},
        DecodeCase{"Ascii", "abc", true, u"abc"},
        DecodeCase{"TwoBytes", "\xC3\xA9", true, u"\u00E9"},
        DecodeCase{"ThreeBytes", "\xE4\xB8\xAD", true, u"\u4E2D"},
        DecodeCase{"BomKeptAsFeff", "\xEF\xBB\xBFx", true, u"\uFEFFx"},
        DecodeCase{"OverlongTwoByteAccepted", "\xC0\xAF", true, u"/"},
        DecodeCase{"OverlongThreeByteAccepted", "\xE0\x80\xAF", true, u"/"},
        DecodeCase{"SurrogateValueAccepted", "\xED\xA0\x80", true, std::u16string(1, u'\xD800')},
        // Bit 0x20 decides the length: 0x80-0x9F take one continuation byte, 0xA0-0xBF two.
        DecodeCase{"ContinuationByteAsTwoByteStart", "\x81\x81", true, u"\u0041"},
        DecodeCase{"ContinuationByteAsThreeByteStart", "\xA1\x81\x81", true, std::u16string(1, u'\x1041')},
        DecodeCase{"ValueCutToSixteenBits", "\xFF\xBF\xBF", true, std::u16string(1, u'\xFFFF')},
        DecodeCase{"FourBytesGiveASurrogatePair", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
        // Without three continuation bytes F0 starts a three-byte sequence, cut to 16 bits.
        DecodeCase{"FourByteStartWithTwoContinuations", "\xF0\x9F\x98" "A", true, u"\u07D8A"},
        DecodeCase{"FourByteOverlongIsOneUnit", "\xF0\x80\x80\xAF", true, u"/"},
        DecodeCase{"BeyondUnicodeIsReplaced", "\xF7\xBF\xBF\xBF", true, u"\uFFFD"},
        DecodeCase{"CutShortAtTheEnd", "abc\xC3", false, u""},
        DecodeCase{"ThreeByteCutShort", "\xE4\xB8", false, u""},
        DecodeCase{"BadContinuation", "\xC3" "A" "bc", false, u""},
        DecodeCase{"BadSecondContinuation", "\xE4\xB8\xC0", false, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeUtf8, UsesOneTwoThreeOrFourBytes) {
  EXPECT_EQ(EncodeUtf8(u"a\u00E9\u4E2D"), "a\xC3\xA9\xE4\xB8\xAD");
  EXPECT_EQ(EncodeUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(EncodeUtf8(std::u16string(1, u'\xD800')), "\xED\xA0\x80");  // a lone surrogate
  // A low surrogate before a high one is no pair, so both are written as three bytes.
  EXPECT_EQ(EncodeUtf8(std::u16string{u'\xDC00', u'\xD800'}), "\xED\xB0\x80\xED\xA0\x80");
  EXPECT_EQ(EncodeUtf8(u"\uFEFF"), "\xEF\xBB\xBF");
}

TEST(Utf8Text, RoundTripsUnderEachCodePage) {
  struct Case {
    const char* codePage;
    std::string text;  // Text in that code page
    std::string utf8;
  };
  for (const Case& c : {Case{"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"},
                        Case{"CP1252", "Gr\xFC\xDF" "e \x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
                        Case{"CP936", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
                        Case{"CP1251", "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"}}) {
    // Destroyed at the end of each round, so the next row starts from the original page.
    ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(TextToUtf8(c.text), c.utf8) << c.codePage;
    EXPECT_EQ(Utf8ToText(c.utf8), c.text) << c.codePage;
  }
}

TEST(Utf8Text, MissingCharactersBecomeQuestionMarks) {
  ScopedCodePage cp1252("CP1252");
  // The last character is two 16-bit units but gives one question mark.
  EXPECT_EQ(Utf8ToText("\xE4\xB8\xAD" "a\xF0\x9F\x98\x80"), "?a?");
}

TEST(Utf8Text, NotWellFormedGivesEmptyAndSaysSo) {
  // Strict bytes are copied directly under UTF-8 but decoded under CP1252, so both routes are
  // covered.
  for (const char* codePage : {"UTF-8", "CP1252"}) {
    ScopedCodePage scoped(codePage);
    bool wellFormed = true;
    EXPECT_EQ(Utf8ToText("good\xC3", &wellFormed), "");
    EXPECT_FALSE(wellFormed);
    EXPECT_EQ(Utf8ToText("good", &wellFormed), "good");
    EXPECT_TRUE(wellFormed);
  }
}

TEST(Utf8Text, LenientFormsAreNormalisedUnderUtf8) {
  ScopedCodePage utf8("UTF-8");
  EXPECT_EQ(Utf8ToText("\xC0\xAF"), "/");                          // overlong
  // The units D83D and DE00 meet after decoding and are then written as one character, U+1F600.
  EXPECT_EQ(Utf8ToText("\xED\xA0\xBD\xED\xB8\x80"), "\xF0\x9F\x98\x80");  // a pair in six bytes
  EXPECT_EQ(Utf8ToText("\xED\xA0\x80"), "?");                      // a lone surrogate has no Text form
}

TEST(Utf8Text, InvalidTextBytesBecomeReplacementCharacters) {
  ScopedCodePage utf8("UTF-8");
  EXPECT_EQ(TextToUtf8("a\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace text
