// The checks a table file's bytes pass before they are parsed, fed whole and in
// every split a file's blocks could make.
#include "editor/table/table_file_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace editor {
namespace {

// The first fault of `text` as the check finds it when the text comes in two
// parts split at `at`.
std::optional<ByteFault> Utf8FaultSplitAt(std::string_view text, std::size_t at) {
  Utf8Check check;
  check.Feed(text.substr(0, at));
  check.Feed(text.substr(at));
  check.Finish();
  return check.Fault();
}

TEST(TableFileBytesTest, Utf8CheckFindsTheFirstInvalidSequenceWhereverTheTextIsSplit) {
  struct Case {
    std::string text;
    std::optional<std::size_t> faultAt;
  };
  const Case cases[] = {
      {"plain ASCII, long enough for the eight-byte steps", std::nullopt},
      {"\xC3\xA4 \xE4\xBD\xA0 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", std::nullopt},
      {"ab\xFF", 2},
      {"a\xC3", 1},                   // cut off by the end
      {"a\xC0\xAF", 1},               // overlong
      {"a\xE0\x80\x80", 1},           // overlong
      {"ab\xED\xA0\x80", 2},          // a surrogate
      {"\xF4\x90\x80\x80", 0},        // past U+10FFFF
      {"ok \xE4\xBD z", 3},           // a sequence broken by ASCII
      {"\xC3\xA4\xC3\xA4\x80", 4},    // a continuation byte alone
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= c.text.size(); ++at) {
      std::optional<ByteFault> fault = Utf8FaultSplitAt(c.text, at);
      ASSERT_EQ(fault.has_value(), c.faultAt.has_value()) << c.text << " split at " << at;
      if (fault) {
        EXPECT_EQ(fault->offset, *c.faultAt) << c.text << " split at " << at;
      }
    }
    EXPECT_EQ(FirstInvalidUtf8(c.text).has_value(), c.faultAt.has_value()) << c.text;
  }
}

TEST(TableFileBytesTest, Utf16DecoderJoinsCharactersSplitBetweenParts) {
  // "a", U+1F600 as a surrogate pair, "\u00E4", little-endian.
  const std::string utf16("a\0\x3D\xD8\x00\xDE\xE4\0", 8);
  const std::string utf8 = "a\xF0\x9F\x98\x80\xC3\xA4";
  for (std::size_t part = 1; part <= utf16.size(); ++part) {
    Utf16Decoder decoder(false);
    std::string out;
    for (std::size_t at = 0; at < utf16.size(); at += part) decoder.Feed(std::string_view(utf16).substr(at, part), out);
    decoder.Finish(out);
    EXPECT_FALSE(decoder.Fault()) << part;
    EXPECT_EQ(out, utf8) << part;
  }
  struct Bad {
    std::string bytes;
    std::size_t at;  // in the output
    const char* what;
  };
  const Bad bad[] = {
      {std::string("a\0\x3D\xD8", 4), 1, "a lone UTF-16 surrogate"},   // a high surrogate at the end
      {std::string("a\0\x00\xDE", 4), 1, "a lone UTF-16 surrogate"},   // a low one alone
      {std::string("a\0\x3D\xD8" "b\0", 6), 1, "a lone UTF-16 surrogate"},
      {std::string("a\0b", 3), 1, "half a character"},
  };
  for (const Bad& b : bad) {
    std::string out;
    std::optional<ByteFault> fault = Utf16ToUtf8(b.bytes, false, out);
    ASSERT_TRUE(fault) << b.what;
    EXPECT_EQ(fault->offset, b.at) << b.what;
    EXPECT_NE(fault->what.find(b.what), std::string::npos) << fault->what;
  }
}

TEST(TableFileBytesTest, TellsTheFormOfTheText) {
  EXPECT_EQ(DetectTextForm("<xml>").form, TextForm::Utf8);
  EXPECT_EQ(DetectTextForm("\xEF\xBB\xBF<xml>").markBytes, 3u);
  EXPECT_EQ(DetectTextForm(std::string("<\0x\0", 4)).form, TextForm::Utf16Little);
  EXPECT_EQ(DetectTextForm(std::string("\0<\0x", 4)).form, TextForm::Utf16Big);
  EXPECT_EQ(DetectTextForm("\xFE\xFF").form, TextForm::Utf16Big);
  EXPECT_EQ(DetectTextForm("<?xml version='1.0' encoding = \"UTF-8\"?><xml/>").form, TextForm::Utf8);
  EXPECT_EQ(DetectTextForm("<?xml version='1.0' encoding='utf8'?>").form, TextForm::Utf8);
  DetectedForm latin1 = DetectTextForm("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<xml/>");
  EXPECT_EQ(latin1.form, TextForm::Declared);
  EXPECT_EQ(latin1.encoding, "ISO-8859-1");
  // A declaration that does not end in the head, or is not one, names nothing.
  EXPECT_EQ(DetectTextForm("<?xml version='1.0' encoding='ISO-8859-1'").form, TextForm::Utf8);
  EXPECT_EQ(DetectTextForm("<?xml-stylesheet encoding='ISO-8859-1'?>").form, TextForm::Utf8);
}

TEST(TableFileBytesTest, BadReferencesAreFoundOutsideCommentsAndCdataOnly) {
  struct Case {
    std::string text;
    std::optional<std::size_t> at;
  };
  const Case cases[] = {
      {"<a v='&#1;&#x10FFFF;&#65;&amp;'/>", std::nullopt},
      {"<a v='&#0;'/>", 6},
      {"<a v='&#x0000;'/>", 6},
      {"<a v='&#xDFFF;'/>", 6},
      {"<a v='&#1114112;'/>", 6},
      {"<a v='&#x000000000041;'/>", std::nullopt},  // leading zeros are legal
      {"<a v='&#99999999999;'/>", 6},
      {"<!-- &#0; --><![CDATA[&#0;]]><?pi &#0;?><a/>", std::nullopt},
      {"<!-- --><a v='&#0;'/>", 14},
  };
  for (const Case& c : cases) {
    std::optional<ByteFault> fault = FirstBadReference(c.text);
    ASSERT_EQ(fault.has_value(), c.at.has_value()) << c.text;
    if (fault) {
      EXPECT_EQ(fault->offset, *c.at) << c.text;
    }
  }
}

TEST(TableFileBytesTest, BinHexDigitsDropWhiteSpaceAndRefuseTheRest) {
  struct Case {
    const char* value;
    bool valid;
    const char* digits;  // when white space was dropped
  };
  const Case cases[] = {
      {"", true, nullptr},          {"00ffAB", true, nullptr},
      {"00 ff\r\n\t\tAB", true, "00ffAB"}, {"0 0", true, "00"},
      {"0", false, nullptr},        {"00f", false, nullptr},
      {"0g", false, nullptr},       {"0x00", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string digits;
    bool stripped = false;
    EXPECT_EQ(BinHexDigits(c.value, digits, stripped), c.valid) << c.value;
    if (!c.valid) continue;
    EXPECT_EQ(stripped, c.digits != nullptr) << c.value;
    if (c.digits) {
      EXPECT_EQ(digits, c.digits) << c.value;
    }
  }
}

TEST(TableFileBytesTest, NulsGetAPlaceholderNeitherTheTextNorItsReferencesHold) {
  std::string placeholder;
  const std::string text = std::string("a\0b", 3) + " \xEF\xB7\x90 &#xFDD1; &#64978;";
  std::optional<std::string> replaced = ReplaceNuls(text, placeholder);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(placeholder, "\xEF\xB7\x93");  // U+FDD0..U+FDD2 are taken
  EXPECT_EQ(replaced->substr(0, 5), "a\xEF\xB7\x93" "b");
}

}  // namespace
}  // namespace editor
