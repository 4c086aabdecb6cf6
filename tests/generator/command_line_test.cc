/*
 * Checks how a raw command line is cut into arguments and how an argv array is gathered into the
 * same list type. The table runs under CP1252, where one byte is one character, and a separate
 * test repeats the quoting under CP932, because the split depends on the code page in force during
 * the call.
 */
#include "generator/command_line.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace generator {
namespace {

using Arguments = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string commandLine;
  Arguments arguments;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, Splits) {
  text::ScopedCodePage cp1252("CP1252");
  EXPECT_EQ(SplitCommandLine(GetParam().commandLine), GetParam().arguments);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The NUL case passes its length, 7, or the string would already stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}},
        SplitCase{"ProgramOnly", "Kestrix", {"Kestrix"}},
        SplitCase{"BlanksAndControlsSeparate", " Kestrix \t in.xml\x01out.pas  ", {"Kestrix", "in.xml", "out.pas"}},
        SplitCase{"QuotedBlanksBelongToTheArgument", "K \"C:\\My Files\\a.xml\"", {"K", "C:\\My Files\\a.xml"}},
        SplitCase{"TouchingStretchesJoin", "K a\"b c\"d", {"K", "ab cd"}},
        SplitCase{"EmptyPairYieldsNoArgument", "K \"\" x.xml", {"K", "x.xml"}},
        SplitCase{"PairsSkippedRepeatedly", "K \"\"\"\" x.xml", {"K", "x.xml"}},
        SplitCase{"QuoteRunsToTheEnd", "K \"a b", {"K", "a b"}},
        SplitCase{"LoneQuoteAtTheEndEndsCounting", "K x \"", {"K", "x"}},
        SplitCase{"BackslashIsOrdinary", "K a\\\"b c\"", {"K", "a\\b c"}},
        SplitCase{"NulEndsTheLine", std::string("K a\0b c", 7), {"K", "a"}},
        SplitCase{"ThreeArguments", "K a b c", {"K", "a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitCommandLine, SecondByteOfADoubleByteCharacterIsNeverAQuoteOrBlank) {
  // In CP932 0x81 0x20 is not valid, but a lead byte still takes the next byte along.
  text::ScopedCodePage cp932("CP932");
  EXPECT_EQ(SplitCommandLine("K \x81\x20x y"), (Arguments{"K", "\x81\x20x", "y"}));
  // The quote after 0x81 is its second byte, so the stretch runs on to the last quote and keeps
  // the blank.
  EXPECT_EQ(SplitCommandLine("K \"\x81\"a b\""), (Arguments{"K", "\x81\"a b"}));
}

TEST(ArgumentsFromArgv, EmptyArgumentEndsTheCounting) {
  const char* argv[] = {"Kestrix", "in.xml", "", "out.pas", nullptr};
  // The count says four, but the empty string at index 2 stops the gathering before out.pas.
  EXPECT_EQ(ArgumentsFromArgv(4, argv), (Arguments{"Kestrix", "in.xml"}));
  EXPECT_EQ(ArgumentsFromArgv(0, argv), Arguments{});
}

}  // namespace
}  // namespace generator
