/*
 * Checks how the text of one filter cell is read into at most two conditions and a join, and which
 * message a faulty cell gets. The refusal suites share a single test body and are grouped by
 * message, so together they show which message wins when a cell could be faulted in several ways.
 * The remaining tests cover accepted cells: operators in any letter case, blank cells, and
 * double-byte text whose second byte looks like an operator. Column names play no part at this
 * level.
 */
#include "editor/filter_row/filter_cell_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "filter_row_printers.h"
#include "text/code_page.h"

namespace editor {
namespace {

struct RefusalCase {
  const char* cell;
  std::string_view message;
};

class RefusedCellTest : public ::testing::TestWithParam<RefusalCase> {};

// The whole cell follows the message, not just the faulty part. The conditions must be empty even
// when an earlier one was readable, as in "a AND 'b", so callers never see half a cell.
TEST_P(RefusedCellTest, GivesTheMessageFollowedByTheCellText) {
  ParsedFilterCell parsed = ParseFilterCell(GetParam().cell);
  EXPECT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error, std::string(GetParam().message) + GetParam().cell);
  EXPECT_TRUE(parsed.cell.conditions.empty());
}

// A doubled quote stands for a quote in the value and does not close it, so "'it''s" is still
// open. In "in ('a, b)" the open quote swallows the parenthesis, and the quote is what gets
// reported.
INSTANTIATE_TEST_SUITE_P(
    QuoteIsAbsent, RefusedCellTest,
    ::testing::Values(RefusalCase{"'abc", kQuoteIsAbsent}, RefusalCase{"='abc", kQuoteIsAbsent},
                      RefusalCase{"'it''s", kQuoteIsAbsent}, RefusalCase{"a AND 'b", kQuoteIsAbsent},
                      RefusalCase{"in ('a, b)", kQuoteIsAbsent}));

// "in" as a whole word is always taken as the operator here, even as the last word of the second
// condition.
INSTANTIATE_TEST_SUITE_P(
    ParenExpected, RefusedCellTest,
    ::testing::Values(RefusalCase{"in", kParenExpected}, RefusalCase{"IN a", kParenExpected},
                      RefusalCase{"!in x", kParenExpected}, RefusalCase{"not in 'a'", kParenExpected},
                      RefusalCase{"a OR in", kParenExpected}));

// A list needs its closing parenthesis and at least one item, with no empty place between or after
// commas. A quoted item must be followed by a comma or the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    ErrorInExpression, RefusedCellTest,
    ::testing::Values(RefusalCase{"in (", kErrorInExpression}, RefusalCase{"in (a, b", kErrorInExpression},
                      RefusalCase{"in ()", kErrorInExpression}, RefusalCase{"in (a,,b)", kErrorInExpression},
                      RefusalCase{"in (a, )", kErrorInExpression}, RefusalCase{"in ('a' b)", kErrorInExpression}));

// Bare Null goes only with the equality operators or stands alone. It is also refused in the
// middle of an unquoted value, as in "=a b NULL c"; a value that needs the word has to be quoted.
INSTANTIATE_TEST_SUITE_P(
    BeforeNull, RefusedCellTest,
    ::testing::Values(RefusalCase{">Null", kUnexpectedBeforeNull}, RefusalCase{">= null", kUnexpectedBeforeNull},
                      RefusalCase{"~ null", kUnexpectedBeforeNull}, RefusalCase{"!~NULL", kUnexpectedBeforeNull},
                      RefusalCase{"like null", kUnexpectedBeforeNull}, RefusalCase{"x Null", kUnexpectedBeforeNull},
                      RefusalCase{"=a b NULL c", kUnexpectedBeforeNull}));

// Two situations share this message: a second operator where the value should begin, and text left
// over after a complete quoted value, Null or list.
INSTANTIATE_TEST_SUITE_P(
    AfterOperator, RefusedCellTest,
    ::testing::Values(RefusalCase{"=>1", kUnexpectedAfterOperator}, RefusalCase{"<>=a", kUnexpectedAfterOperator},
                      RefusalCase{"==a", kUnexpectedAfterOperator}, RefusalCase{"~ =b", kUnexpectedAfterOperator},
                      RefusalCase{"'a' b", kUnexpectedAfterOperator}, RefusalCase{"='a'b", kUnexpectedAfterOperator},
                      RefusalCase{"=Null x", kUnexpectedAfterOperator}, RefusalCase{"Null x", kUnexpectedAfterOperator},
                      RefusalCase{"in (a) b", kUnexpectedAfterOperator}));

// Here an operator has no value, or "!" and "not" are not followed by something they can negate.
// "!in" must be written together, so "! in (a)" is refused. For "= AND x" the missing value is
// reported, not the join.
INSTANTIATE_TEST_SUITE_P(
    IncorrectExpression, RefusedCellTest,
    ::testing::Values(RefusalCase{"=", kIncorrectExpression}, RefusalCase{">= ", kIncorrectExpression},
                      RefusalCase{"= AND x", kIncorrectExpression}, RefusalCase{"a AND =", kIncorrectExpression},
                      RefusalCase{"~ | x", kIncorrectExpression}, RefusalCase{"!", kIncorrectExpression},
                      RefusalCase{"!x", kIncorrectExpression}, RefusalCase{"! in (a)", kIncorrectExpression},
                      RefusalCase{"not", kIncorrectExpression}, RefusalCase{"not found", kIncorrectExpression},
                      RefusalCase{"like", kIncorrectExpression}, RefusalCase{"not like", kIncorrectExpression}));

// A join needs a condition on both sides, and a cell holds one join at most. "x && y" counts as
// two joins with nothing between them.
INSTANTIATE_TEST_SUITE_P(
    AndOr, RefusedCellTest,
    ::testing::Values(RefusalCase{"AND", kUnexpectedAndOr}, RefusalCase{"or x", kUnexpectedAndOr},
                      RefusalCase{"& x", kUnexpectedAndOr}, RefusalCase{"x AND", kUnexpectedAndOr},
                      RefusalCase{"x |", kUnexpectedAndOr}, RefusalCase{"'a' and", kUnexpectedAndOr},
                      RefusalCase{"x AND OR y", kUnexpectedAndOr}, RefusalCase{"x && y", kUnexpectedAndOr},
                      RefusalCase{"a OR b OR c", kUnexpectedAndOr}, RefusalCase{"a & b | c", kUnexpectedAndOr}));

// For a list operator the values go into items and the value stays empty; for the others it is the
// reverse. Blanks around the list items are dropped and 'y''z' becomes y'z.
TEST(ParseFilterCell, ReadsOperatorsValuesAndJoin) {
  ParsedFilterCell parsed = ParseFilterCell(" NoT LiKe 'a b' oR In ( x , 'y''z' ) ");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  FilterCell expected;
  expected.join = FilterJoin::Or;
  expected.conditions.push_back({FilterOperator::NotLike, "a b", {}});
  expected.conditions.push_back({FilterOperator::InList, "", {"x", "y'z"}});
  EXPECT_EQ(parsed.cell, expected);
}

// An empty cell and a refused cell both have no conditions, so ok() is what tells them apart.
TEST(ParseFilterCell, BlanksOnlyIsAnEmptyCell) {
  for (const char* cell : {"", " ", "\t  "}) {
    ParsedFilterCell parsed = ParseFilterCell(cell);
    EXPECT_TRUE(parsed.ok());
    EXPECT_TRUE(parsed.cell.conditions.empty());
  }
}

// In CP936 the second byte of a character may be "|" (0x7C) or "~" (0x7E).
TEST(ParseFilterCell, NeverSplitsADoubleByteCharacter) {
  // The code page has to be in force before parsing, since it decides which bytes belong together.
  text::ScopedCodePage gbk("CP936");
  // Read byte by byte, the second byte of bar would act as the OR sign and cut the value in two.
  const text::Text bar = "\x81\x7C", tilde = "\x81\x7E";
  ParsedFilterCell parsed = ParseFilterCell(bar + " AND =" + tilde);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Stops the test here on a wrong count, so that the indexing below stays within the vector.
  ASSERT_EQ(parsed.cell.conditions.size(), 2u);
  EXPECT_EQ(parsed.cell.conditions[0], (FilterCondition{FilterOperator::Like, bar, {}}));
  EXPECT_EQ(parsed.cell.conditions[1], (FilterCondition{FilterOperator::Equal, tilde, {}}));
  ParsedFilterCell listed = ParseFilterCell("in (" + bar + ", 'a" + tilde + "')");
  ASSERT_TRUE(listed.ok()) << listed.error;
  EXPECT_EQ(listed.cell.conditions[0].items, (std::vector<text::Text>{bar, "a" + tilde}));
}

}  // namespace
}  // namespace editor
