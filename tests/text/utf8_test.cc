#include "text/utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "text/utf8_scan.h"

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

// IsStrictUtf8 by every scan this processor has, and by the public entry; each on a
// copy of exactly the input's size, so that AddressSanitizer sees any read past it.
std::vector<std::pair<std::string, bool>> StrictByEveryScan(std::string_view bytes) {
  const auto copy = std::make_unique<char[]>(bytes.size() + 1);  // not 0 bytes
  std::copy(bytes.begin(), bytes.end(), copy.get());
  const std::string_view exact(copy.get(), bytes.size());
  std::vector<std::pair<std::string, bool>> answers{{"IsStrictUtf8", IsStrictUtf8(exact)}};
  using utf8_scan::Unit;
  for (auto [unit, name] : {std::pair{Unit::kBytes, "bytes"}, {Unit::kSsse3, "ssse3"}, {Unit::kAvx2, "avx2"}}) {
    if (utf8_scan::Supported(unit)) answers.emplace_back(name, utf8_scan::IsStrictUtf8By(unit, exact));
  }
  return answers;
}

struct StrictCase {
  std::string bytes;
  bool strict;
  bool atEnd = false;  // a character cut short: only ever the last bytes
};

std::vector<StrictCase> StrictCases() {
  std::vector<StrictCase> cases = {
      {std::string(1, '\0'), true},
      {"\x7F", true},
      {"\xC2\x80", true},          // U+0080, the first two-byte value
      {"\xDF\xBF", true},          // U+07FF
      {"\xE0\xA0\x80", true},      // U+0800, the first three-byte value
      {"\xE4\xB8\xAD", true},
      {"\xED\x9F\xBF", true},      // U+D7FF, below the surrogates
      {"\xEE\x80\x80", true},      // U+E000, above them
      {"\xEF\xBB\xBF", true},      // a byte-order mark is a character
      {"\xEF\xBF\xBF", true},      // U+FFFF
      {"\xF0\x90\x80\x80", true},  // U+10000, the first four-byte value
      {"\xF3\xBF\xBF\xBF", true},
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last
      {"\xC0\x80", false},         // overlong NUL
      {"\xC1\xBF", false},         // overlong U+007F
      {"\xE0\x80\x80", false},     // overlong three-byte forms
      {"\xE0\x9F\xBF", false},
      {"\xF0\x80\x80\x80", false}, // overlong four-byte forms
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},     // surrogates U+D800 ...
      {"\xED\xAF\xBF", false},
      {"\xED\xB0\x80", false},
      {"\xED\xBF\xBF", false},     // ... U+DFFF
      {"\xED\xA0\xBD\xED\xB8\x80", false},  // a pair in six bytes
      {"\xF4\x90\x80\x80", false}, // U+110000
      {"\xF4\xBF\xBF\xBF", false},
      {"\xF7\xBF\xBF\xBF", false},
      {"\xF8\x88\x80\x80\x80", false},  // five and six bytes
      {"\xFC\x84\x80\x80\x80\x80", false},
      {"\xC2" "A", false},         // a continuation missing
      {"\xE4\xB8" "A", false},
      {"\xE4" "AB", false},
      {"\xF0\x9F\x98" "A", false},
      {"\xF0" "ABC", false},
      {"\xC2\xE4\xB8\xAD", false}, // a lead where a continuation belongs
      {"\xE4\xB8\xE4\xB8\xAD", false},
      {"\xF0\x9F\xF0\x9F\x98\x80", false},
      {"\xC2\x80\x80", false},     // one continuation too many
      {"\xE4\xB8\xAD\xAD", false},
      {"\xF0\x9F\x98\x80\x80", false},
      {"\xC2", false, true},       // cut short by the end
      {"\xDF", false, true},
      {"\xE4", false, true},
      {"\xE4\xB8", false, true},
      {"\xF0", false, true},
      {"\xF0\x9F", false, true},
      {"\xF0\x9F\x98", false, true},
      {"\xF4\x8F\xBF", false, true},
  };
  for (int b = 0x80; b <= 0xBF; ++b) cases.push_back({std::string(1, static_cast<char>(b)), false});  // stray
  // Bytes that never start a character, alone and with continuations after them.
  for (int b : {0xC0, 0xC1, 0xF5, 0xF6, 0xF7, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}) {
    cases.push_back({std::string(1, static_cast<char>(b)), false});
    cases.push_back({std::string(1, static_cast<char>(b)) + "\x80\x80\x80", false});
    cases.push_back({std::string(1, static_cast<char>(b)) + "\xBF\xBF\xBF", false});
  }
  return cases;
}

// `size` bytes of whole characters: Latin text, or CJK text (with up to two ASCII
// bytes first, so that CJK stands right before and after whatever comes next).
std::string Background(bool cjk, std::size_t size) {
  std::string text;
  if (!cjk) {
    for (std::size_t i = 0; i < size; ++i) text += "Lorem ipsum, dolor sit amet."[i % 28];
    return text;
  }
  text.assign(size % 3, ' ');
  const char* han[] = {"\xE6\x8A\xA5", "\xE8\xA1\xA8", "\xE5\xB8\xA6", "\xE5\x8C\xBA"};
  for (std::size_t i = 0; text.size() < size; ++i) text += han[i % 4];
  return text;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    out += hex;
  }
  return out;
}

// Each case at every place of a block of 16 or 32 bytes and of the 64 bytes that a
// vector scan tests for ASCII at once, amid Latin and amid CJK text, with more than
// 64 bytes after it: valid text around a case never changes the answer.
TEST(IsStrictUtf8, EveryCaseAtEveryOffset) {
  for (const StrictCase& c : StrictCases()) {
    for (bool cjk : {false, true}) {
      // A cut-short character ends the input, which then ends at every offset too.
      for (std::size_t offset = 0; offset < (c.atEnd ? 128u : 64u); ++offset) {
        const std::string input =
            Background(cjk, offset) + c.bytes + (c.atEnd ? std::string() : Background(cjk, 160 - offset));
        for (const auto& [scan, strict] : StrictByEveryScan(input)) {
          ASSERT_EQ(strict, c.strict) << scan << " on " << Printable(c.bytes) << " at " << offset
                                      << (cjk ? " amid CJK" : " amid Latin");
        }
      }
    }
    for (const auto& [scan, strict] : StrictByEveryScan(c.bytes)) {
      ASSERT_EQ(strict, c.strict) << scan << " on " << Printable(c.bytes) << " alone";
    }
  }
}

// Strict UTF-8 by its definition, one code point at a time.
bool ReferenceStrict(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    char32_t value, least;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Random valid text of one of three kinds (mostly ASCII markup, mostly CJK, every
// length of character alike), then a few random changes: bytes overwritten with
// bytes that matter to UTF-8, inserted, removed, or the end cut off.
TEST(IsStrictUtf8, AgreesWithAReferenceOnRandomText) {
  std::mt19937 random(20240611);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const unsigned char telling[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                   0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::size_t strictSeen = 0;
  constexpr int kTexts = 30000;
  for (int round = 0; round < kTexts; ++round) {
    const std::size_t kind = below(3);
    const std::size_t size = round % 100 == 0 ? 2000 + below(3000) : below(300);
    std::string text;
    while (text.size() < size) {
      // Per mille, by kind: ASCII, two-byte, three-byte and four-byte characters.
      static constexpr std::size_t kShares[3][4] = {{970, 10, 15, 5}, {150, 20, 800, 30}, {250, 250, 250, 250}};
      static constexpr char32_t kFirst[4] = {0x20, 0x80, 0x800, 0x10000}, kCount[4] = {0x5F, 0x780, 0xF800, 0x100000};
      std::size_t length = 0;
      for (std::size_t pick = below(1000); pick >= kShares[kind][length];) pick -= kShares[kind][length++];
      char32_t c = kFirst[length] + static_cast<char32_t>(below(kCount[length]));
      if (c >= 0xD800 && c <= 0xDFFF) c -= 0x800;
      AppendUtf8(text, c);
    }
    const std::size_t changes = below(4);  // none in a quarter of the texts
    for (std::size_t k = 0; k < changes && !text.empty(); ++k) {
      const char byte = static_cast<char>(below(2) ? telling[below(sizeof telling)] : below(256));
      switch (below(4)) {
        case 0: text[below(text.size())] = byte; break;
        case 1: text.insert(text.begin() + below(text.size() + 1), byte); break;
        case 2: text.erase(below(text.size()), 1); break;
        default: text.resize(text.size() - 1 - below(std::min<std::size_t>(text.size(), 3))); break;
      }
    }
    const bool expected = ReferenceStrict(text);
    strictSeen += expected;
    for (const auto& [scan, strict] : StrictByEveryScan(text)) {
      ASSERT_EQ(strict, expected) << scan << " on " << Printable(text);
    }
  }
  // Both answers came up often.
  EXPECT_GT(strictSeen, kTexts / 5u);
  EXPECT_LT(strictSeen, kTexts * 4u / 5);
}

}  // namespace
}  // namespace text
