/*
 * Pins down how a line of a resource file is cut into its id and value: by the position of its
 * quotation marks, not by attribute names. The values come out as written, with entities left
 * undecoded.
 */
#include "editor/logic/resource_line.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

struct LineCase {
  const char* line;
  const char* id;
  const char* value;
};

class SplitResourceLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SplitResourceLineTest, TakesTheQuotedValuesAsWritten) {
  // Starting from junk shows that both results are overwritten, even when the line holds no quoted
  // value.
  text::Text id = "junk", value = "junk";
  SplitResourceLine(GetParam().line, id, value);
  EXPECT_EQ(id, GetParam().id);
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitResourceLineTest,
    ::testing::Values(LineCase{"  <StrRes Name=\"clsPage\" Text=\"Page\"/>", "clsPage", "Page"},
                      LineCase{"<StrRes Name=\"a\" Text=\"Find &amp; Replace\"/>", "a", "Find &amp; Replace"},
                      LineCase{"<StrRes Text=\"Page\" Name=\"clsPage\"/>", "Page", "clsPage"},  // only positions count
                      LineCase{"<StrRes Name=\"a\" Text=\"\"/>", "a", ""},
                      LineCase{"<StrRes Name=\"a\"/>", "a", ""},
                      LineCase{"<StrRes Name=\"a\" Text=\"cut short", "a", ""},
                      LineCase{"</Resources>", "", ""},
                      LineCase{"", "", ""},
                      LineCase{"\"\"\"x\"", "", "x"},
                      LineCase{"<x a=\"unclosed", "", ""}));

// Positions count from 1: the quotes around bc are characters 2 and 5, so the next search starts
// at 6. A lone quote moves the position to one past the end, 9 for these eight characters, while a
// line without quotes leaves it alone.
TEST(NextQuotedValue, MovesPastTheSecondQuote) {
  std::string_view line = "a\"bc\"d\"e";
  std::size_t position = 1;
  EXPECT_EQ(NextQuotedValue(line, position), "bc");
  EXPECT_EQ(position, 6u);
  EXPECT_EQ(NextQuotedValue(line, position), "");  // one quote left: past the end
  EXPECT_EQ(position, line.size() + 1);
  EXPECT_EQ(NextQuotedValue(line, position), "");
  EXPECT_EQ(position, line.size() + 1);
  std::size_t none = 1;
  EXPECT_EQ(NextQuotedValue("no quotes", none), "");
  EXPECT_EQ(none, 1u);
}

}  // namespace
}  // namespace editor
