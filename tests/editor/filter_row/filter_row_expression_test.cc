/*
 * Checks the filter expression built from a row of cells, each paired with its column name. The
 * cells are parsed, each condition is written out with the column in brackets and the value in
 * quotes, and the cells are joined with AND in column order. The expected texts are exact,
 * including blanks and the case of keywords. Suites on a single column cover operators, values and
 * joins; the later tests cover whole rows, refusals, quoting and very long cells.
 */
#include "editor/filter_row/filter_row_expression.h"

#include <gtest/gtest.h>

#include <string>

#include "text/code_page.h"

namespace editor {
namespace {

struct ExpressionCase {
  const char* cell;
  const char* expression;
};

class CellExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

// One column is enough here, because joining columns has its own test below. The code page is set
// for the case with Chinese text.
TEST_P(CellExpressionTest, WritesTheTablesForm) {
  text::ScopedCodePage utf8("UTF-8");
  FilterRowExpression built = BuildFilterRowExpression({{"Translated", GetParam().cell}});
  ASSERT_TRUE(built.ok()) << built.error;
  EXPECT_EQ(built.expression, GetParam().expression);
}

// Each condition starts with a blank, which is part of the expected text. A value without an
// operator is compared with Like. Negated Like is wrapped in "Not ( ...)", and a list becomes
// equality tests joined by OR inside parentheses, so that NOT covers the whole list and not just
// its first item.
INSTANTIATE_TEST_SUITE_P(
    Operators, CellExpressionTest,
    ::testing::Values(ExpressionCase{"=Page", " [Translated] = 'Page'"},
                      ExpressionCase{"<>Page", " [Translated] <> 'Page'"},
                      ExpressionCase{"!=Page", " [Translated] <> 'Page'"},
                      ExpressionCase{">b", " [Translated] > 'b'"},
                      ExpressionCase{">=b", " [Translated] >= 'b'"},
                      ExpressionCase{"<b", " [Translated] < 'b'"},
                      ExpressionCase{"<=b", " [Translated] <= 'b'"},
                      ExpressionCase{"~Pa%", " [Translated] Like 'Pa%'"},
                      ExpressionCase{"like Pa_e", " [Translated] Like 'Pa_e'"},
                      ExpressionCase{"Page", " [Translated] Like 'Page'"},
                      ExpressionCase{"!~Pa%", " Not ( [Translated] Like 'Pa%')"},
                      ExpressionCase{"NOT LIKE Pa%", " Not ( [Translated] Like 'Pa%')"},
                      ExpressionCase{"=Null", " [Translated] IS NULL"},
                      ExpressionCase{"= null", " [Translated] IS NULL"},
                      ExpressionCase{"NULL", " [Translated] IS NULL"},
                      ExpressionCase{"<>Null", " [Translated] IS NOT NULL"},
                      ExpressionCase{"!=NULL", " [Translated] IS NOT NULL"},
                      ExpressionCase{"not null", " [Translated] IS NOT NULL"},
                      ExpressionCase{"in (a, b)", " ([Translated] = 'a' OR [Translated] = 'b')"},
                      ExpressionCase{"IN(a)", " ([Translated] = 'a')"},
                      ExpressionCase{"!in (a,b)", " NOT ([Translated] = 'a' OR [Translated] = 'b')"},
                      ExpressionCase{"Not In ('a, b', c)", " NOT ([Translated] = 'a, b' OR [Translated] = 'c')"}));

// An explicitly quoted empty value yields a comparison with '', unlike an empty cell, which yields
// nothing. Blanks outside quotes are trimmed. Keywords count only as whole words, so "inbox",
// "Nullable" and "Android" are plain text, and inside a list null is plain text too. Quotes in a
// value are doubled on output: x 'Null' becomes 'x ''Null'''. That keeps "='x'' OR ''a''=''a'" a
// single value instead of a second condition.
INSTANTIATE_TEST_SUITE_P(
    Values, CellExpressionTest,
    ::testing::Values(ExpressionCase{"''", " [Translated] Like ''"},
                      ExpressionCase{"=''", " [Translated] = ''"},
                      ExpressionCase{"  Page header  ", " [Translated] Like 'Page header'"},
                      ExpressionCase{"='Page AND x | y & z'", " [Translated] = 'Page AND x | y & z'"},
                      ExpressionCase{"='<>=Null'", " [Translated] = '<>=Null'"},
                      ExpressionCase{"='it''s'", " [Translated] = 'it''s'"},
                      ExpressionCase{"=it's", " [Translated] = 'it''s'"},
                      ExpressionCase{"='x'' OR ''a''=''a'", " [Translated] = 'x'' OR ''a''=''a'"},
                      ExpressionCase{"in ('o''k', x'y)", " ([Translated] = 'o''k' OR [Translated] = 'x''y')"},
                      ExpressionCase{"= 1 < 2", " [Translated] = '1 < 2'"},
                      ExpressionCase{"inbox", " [Translated] Like 'inbox'"},
                      ExpressionCase{"=Nullable", " [Translated] = 'Nullable'"},
                      ExpressionCase{"Android", " [Translated] Like 'Android'"},
                      ExpressionCase{"in (null)", " ([Translated] = 'null')"},
                      ExpressionCase{"x 'Null'", " [Translated] Like 'x ''Null'''"},
                      ExpressionCase{"中文", " [Translated] Like '中文'"}));

// The two blanks after AND and OR come from the join's own blank plus the one that starts each
// condition. An OR pair is put in parentheses because AND binds tighter: once another column is
// joined on, a bare OR would change the meaning. The join word needs no blanks next to a quoted
// value, as in "'a'or'b'".
INSTANTIATE_TEST_SUITE_P(
    TwoConditions, CellExpressionTest,
    ::testing::Values(ExpressionCase{"a AND b", " [Translated] Like 'a' AND  [Translated] Like 'b'"},
                      ExpressionCase{">a and <c", " [Translated] > 'a' AND  [Translated] < 'c'"},
                      ExpressionCase{"a&b", " [Translated] Like 'a' AND  [Translated] Like 'b'"},
                      ExpressionCase{"a OR b", "( [Translated] Like 'a' OR  [Translated] Like 'b')"},
                      ExpressionCase{"'a'or'b'", "( [Translated] Like 'a' OR  [Translated] Like 'b')"},
                      ExpressionCase{"=Null | =''", "( [Translated] IS NULL OR  [Translated] = '')"},
                      ExpressionCase{"in (a) OR !~%x%", "( ([Translated] = 'a') OR  Not ( [Translated] Like '%x%'))"}));

// Empty and blank cells add neither a condition nor an AND. Only one blank follows the AND here,
// since the OR pair starts with its parenthesis.
TEST(FilterRowExpression, JoinsTheCellsInColumnOrderWithAnd) {
  FilterRowExpression built = BuildFilterRowExpression(
      {{"ResFile", "=vltrcDesgn"}, {"ResID", ""}, {"Original", "   "}, {"Translated", "a OR b"}});
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built.expression,
            " [ResFile] = 'vltrcDesgn' AND ( [Translated] Like 'a' OR  [Translated] Like 'b')");
}

// No columns at all and only blank cells give the same result, and both count as success.
TEST(FilterRowExpression, EveryCellEmptyGivesTheEmptyExpression) {
  EXPECT_EQ(BuildFilterRowExpression({}).expression, "");
  FilterRowExpression built = BuildFilterRowExpression({{"ResFile", ""}, {"Translated", " "}});
  EXPECT_TRUE(built.ok());
  EXPECT_EQ(built.expression, "");
}

// Two cells are faulty, and the error is that of the first in column order. The good ResFile cell
// is not used on its own, since a partial filter would show rows the user meant to hide.
TEST(FilterRowExpression, OneRefusedCellRefusesTheRow) {
  FilterRowExpression built =
      BuildFilterRowExpression({{"ResFile", "=vltrcDesgn"}, {"Original", "'open"}, {"Translated", "="}});
  EXPECT_FALSE(built.ok());
  EXPECT_EQ(built.error, "Quote is absent: 'open");
  EXPECT_EQ(built.expression, "");
}

// A single quote becomes four: the two outer ones and the doubled one between them.
TEST(FilterRowExpression, QuotesDoubleEveryQuote) {
  EXPECT_EQ(QuoteFilterValue(""), "''");
  EXPECT_EQ(QuoteFilterValue("'"), "''''");
  EXPECT_EQ(QuoteFilterValue("a''b"), "'a''''b'");
}

// Blanks at 7, 18, 29 and so on split 102400 characters into thousands of words. The last blank is
// at 102395, so the value starts and ends with x and trimming cannot change it, even unquoted.
TEST(FilterRowExpression, AHugeCellIsReadInOnePass) {
  text::Text value(100 * 1024, 'x');
  for (std::size_t k = 7; k < value.size(); k += 11) value[k] = ' ';
  FilterRowExpression built = BuildFilterRowExpression({{"Original", "='" + value + "'"}});
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built.expression, " [Original] = '" + value + "'");
  FilterRowExpression unquoted = BuildFilterRowExpression({{"Original", value}});
  ASSERT_TRUE(unquoted.ok());
  // The 102400 quotes after the opening one form 51200 pairs, each read as a quote in the value,
  // so the closing quote never comes. The parser has to reach the very end before it can refuse
  // the cell.
  text::Text quotes(100 * 1024 + 1, '\'');  // the opening quote, then doubled ones only
  FilterRowExpression refused = BuildFilterRowExpression({{"Original", "=" + quotes}});
  EXPECT_EQ(refused.error, "Quote is absent: =" + quotes);
}

}  // namespace
}  // namespace editor
