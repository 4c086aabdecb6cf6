/*
 * Checks how text is split into lines, joined again, searched for name=value lines and loaded from
 * a file. Splitting accepts CR, LF and CRLF, but joining writes only CRLF.
 */
#include "text/text_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace text {
namespace {

struct SplitCase {
  const char* name;
  std::string input;
  TextList lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, GivesTheLines) {
  EXPECT_EQ(SplitLines(GetParam().input), GetParam().lines);
}

// In "a\r\r\nb" the first CR ends "a", the CRLF after it ends an empty line, and "b" follows. A
// break at the very end starts no further line. Strings with a NUL pass their length so the bytes
// after it are really there.
INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLinesTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}},
        SplitCase{"NoBreak", "abc", {"abc"}},
        SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        SplitCase{"CrAlone", "a\rb\r", {"a", "b"}},
        SplitCase{"LfAlone", "a\nb", {"a", "b"}},
        SplitCase{"CrCrLfGivesAnEmptyLine", "a\r\r\nb", {"a", "", "b"}},
        SplitCase{"LfCrGivesAnEmptyLine", "a\n\rb", {"a", "", "b"}},
        SplitCase{"OnlyBreaks", "\r\n\r\n", {"", ""}},
        SplitCase{"NulEndsTheText", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        SplitCase{"LeadingNul", std::string("\0abc", 4), {}},
        SplitCase{"LinesStayUntrimmed", "  a \t\r\n\t", {"  a \t", "\t"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoinLines, EndsEveryLineWithCrLf) {
  EXPECT_EQ(JoinLines({}), "");
  // A list with one empty line stays distinct from an empty list.
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(JoinLines, SplitGivesTheLinesBack) {
  TextList lines = {"Original=English", "", "Translated=Chinese"};
  // This holds because no line contains a break or a NUL.
  EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
}

TEST(ValueOfName, FindsTheFirstLineByNameRegardlessOfCase) {
  TextList lines = {"no equals here", "Original=English", "ORIGINAL=German", "Translated= Chinese ",
                    "=nameless", "Empty="};
  EXPECT_EQ(ValueOfName(lines, "original"), "English");
  EXPECT_EQ(ValueOfName(lines, "Translated"), " Chinese ");  // untrimmed
  EXPECT_EQ(ValueOfName(lines, "Empty"), "");
  // An empty name matches the line that starts with an equals sign, not the line that has none.
  EXPECT_EQ(ValueOfName(lines, ""), "nameless");
  EXPECT_EQ(ValueOfName(lines, "no equals here"), "");
  EXPECT_EQ(ValueOfName(lines, "Missing"), "");
}

TEST(ValueOfName, ValueRunsPastLaterEqualsSigns) {
  // The name ends at the first equals sign.
  EXPECT_EQ(ValueOfName({"a=b=c"}, "A"), "b=c");
}

TEST(ValueOfName, FoldsNonAsciiLettersUnderTheLocale) {
  ScopedCodePage utf8("UTF-8");
  // The two spellings differ in their second byte, so folding single ASCII letters would not match
  // them.
  EXPECT_EQ(ValueOfName({"\xC3\x84rger=x"}, "\xC3\xA4rger"), "x");  // Ä and ä
}

TEST(LoadTextList, ReadsBytesWithoutBomHandling) {
  std::string path = ::testing::TempDir() + "/load_text_list.txt";
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFone\r\ntwo";
  // The three mark bytes stay at the front of the first line.
  EXPECT_EQ(LoadTextList(path), (TextList{"\xEF\xBB\xBFone", "two"}));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace text
