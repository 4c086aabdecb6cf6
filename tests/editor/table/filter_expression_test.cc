/*
 * Runs filter expressions over a small table held in memory and compares the numbers of the rows
 * that pass. Sample holds the fields and the rows; its Matching() parses an expression once and
 * asks the resulting filter about each row, so most tests are tables of an expression and its
 * expected rows. Refused expressions are tested through Parse alone, by the exception and the
 * position it names. The remaining cases cover very long lists, very deep brackets and a code page
 * other than UTF-8.
 */
#include "editor/table/filter_expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "text/code_page.h"

namespace editor {
namespace {

// Rows (UTF-8): ResFile, ResID, Original, Translated.
struct Sample {
  // Adds rows 0 to 3, the numbers that the expected lists use. Translated is null in row 0 and
  // empty in row 1, which keeps the two apart in the tests. Adding a row here changes the
  // expectations of nearly every table below.
  Sample() : fields(FieldSet::ResourceFields()), rows(4) {
    Add({"vltrcClass", "prA", "Owner's name", std::nullopt});
    Add({"vltrcDesgn", "prB", "Page count", ""});
    Add({"it's", "prC",
         "\xC3\x9C"
         "ber Stra\xC3\x9F"
         "e",
         "\xC3\x9C"
         "BER"});
    Add({"vltrcInsp", "10", "abc%def", "\xD0\xA1\xD1\x82\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x86\xD0\xB0"});
  }
  void Add(std::vector<std::optional<std::string>> values) {
    std::vector<FieldValue> views;
    // A missing value stays null and does not become an empty text.
    for (const auto& value : values) views.push_back(value ? FieldValue(*value) : std::nullopt);
    rows.Add(views);
  }
  // Rows are tried in ascending order, so expected lists must be ascending too. An expression that
  // cannot be parsed throws out of here and fails the test.
  std::vector<RowId> Matching(const std::string& expression) const {
    FilterExpression filter = FilterExpression::Parse(expression, fields);
    std::vector<RowId> result;
    for (RowId row = 0; row < rows.SlotCount(); ++row) {
      if (filter.Matches(rows, row)) result.push_back(row);
    }
    return result;
  }
  FieldSet fields;
  RowStore rows;
};

struct MatchCase {
  const char* expression;
  std::vector<RowId> rows;
};

// Every form the file filter and the grid's filter row write, and what it lets through.
TEST(FilterExpressionTest, AcceptsTheWrittenFormsAndMatchesIgnoringCase) {
  // Values compare as text, so '10' comes before 'prB' and row 3 passes "<". A null fails every
  // comparison, but NOT simply reverses the result: row 0 fails Like '%' and therefore passes "Not
  // ( ... Like '%')". Both "%" and "*" stand for any run of characters, and a doubled quote within
  // a value is one quote.
  const MatchCase cases[] = {
      {"", {0, 1, 2, 3}},
      {"   ", {0, 1, 2, 3}},
      {"ResFile='vltrcDesgn'", {1}},
      {"ResFile='it''s'", {2}},
      {"ResFile='VLTRCCLASS'", {0}},
      {" [Original] = 'page count'", {1}},
      {" [Translated] <> ''", {2, 3}},  // null is neither equal nor unequal
      {" [ResID] < 'prB'", {0, 3}},
      {" [ResID] <= 'prB'", {0, 1, 3}},
      {" [ResID] > 'prB'", {2}},
      {" [ResID] >= 'PRB'", {1, 2}},
      {" [Original] Like '%count'", {1}},
      {" [Original] Like 'page%'", {1}},
      {" [Original] Like '%ER%'", {0, 2}},
      {" [Original] Like 'p_ge*'", {1}},
      {" [Original] Like '\xC3\x9C"
       "ber Stra_e'",
       {2}},  // "_" is one character, not one byte
      {" [Original] Like 'abc%'", {3}},
      {" [Translated] Like '%'", {1, 2, 3}},
      {" Not ( [Translated] Like '%')", {0}},
      {" [Translated] IS NULL", {0}},
      {" [Translated] IS NOT NULL", {1, 2, 3}},
      {" ([ResFile] = 'vltrcClass' OR [ResFile] = 'vltrcInsp')", {0, 3}},
      {" NOT ([ResFile] = 'vltrcClass' OR [ResFile] = 'vltrcInsp')", {1, 2}},
      {" [ResFile] Like 'vltrc%' AND  [Original] Like '%a%'", {0, 1, 3}},
      {"( [ResID] = 'prA' OR  [ResID] = 'prC') AND  [Translated] IS NOT NULL", {2}},
      {" [Translated] = '\xC3\xBC"
       "ber'",
       {2}},                                                    // Latin letters fold
      {" [Translated] Like '\xD1\x81\xD1\x82\xD1\x80%'", {3}},  // Cyrillic letters fold
      {" [translated] is null", {0}},
      {"resfile='vltrcclass' and resid='pra'", {0}},
      {"\t[ResID]\r\n=\n'10'", {3}},
  };
  Sample sample;
  for (const MatchCase& c : cases) {
    EXPECT_EQ(sample.Matching(c.expression), c.rows) << c.expression;
  }
}

// Like patterns with runs of wildcards, "_" on characters of several bytes, folded
// letters, and lists of equalities (what "in (...)" writes), which are looked up
// rather than compared one by one: the rows are those the plain reading gives.
TEST(FilterExpressionTest, WildcardRunsAndListsMatchAsWritten) {
  // Each "_" demands one character, however many "%" stand between. '_%_%_%_%' needs at least
  // four, so "ÜBER" in row 2 just passes; with a fifth "_" only row 3 is left. '%_' drops the
  // empty text of row 1.
  const MatchCase cases[] = {
      {" [Original] Like '%%%%page%%%%'", {1}},
      {" [Original] Like '*_*_*'", {0, 1, 2, 3}},
      {" [Original] Like '_ber%'", {2}},  // "Ü" is one character
      {" [Original] Like '__ber%'", {}},
      {" [Original] Like '%STRA_E'", {2}},  // "ß" is one character, and folds to nothing else
      {" [Translated] Like '%_'", {2, 3}},
      {" [Translated] Like '_%_%_%_%'", {2, 3}},
      {" [Translated] Like '_%_%_%_%_'", {3}},
      {" [Original] Like 'abc_def'", {3}},
      {" [Original] Like '%c_d%'", {3}},
      {" [Original] Like '%n%%%e%'", {0}},
      {" [Translated] Like '\xD1\x81%\xD1\x86_'", {3}},  // Cyrillic, folded, "_" on two bytes
      {" ([ResID] = 'pra' OR [ResID] = 'PRC' OR [ResID] = '10')", {0, 2, 3}},
      {" NOT ([Translated] = '\xC3\xBC" "ber' OR [Translated] = '')", {0, 3}},  // null is in no list
      {" ([ResID] = 'prA' OR [ResFile] = 'it''s' OR [ResID] = 'prB' OR [Original] Like '%def')", {0, 1, 2, 3}},
      {" ([ResID] = 'pr' OR [ResID] = 'prAx' OR [ResID] = '')", {}},
      {" ([ResID] = 'prB') AND ([ResFile] = 'x' OR [ResFile] = 'vltrcDesgn')", {1}},
  };
  Sample sample;
  for (const MatchCase& c : cases) {
    EXPECT_EQ(sample.Matching(c.expression), c.rows) << c.expression;
  }
  // A list of ten thousand items finds the rows whose value is among them.
  std::string list = " ([ResID] = 'x0'";
  // Item 5000 is "PRC", which finds row 2 in spite of its case; the others, x0 to x9999, find
  // nothing. The bracket is left open so that both uses below can finish the list in their own
  // way.
  for (int i = 1; i < 10000; ++i) list += " OR [ResID] = '" + std::string(i == 5000 ? "PRC" : "x" + std::to_string(i)) + "'";
  EXPECT_EQ(sample.Matching(list + " OR [ResID] = '10')"), (std::vector<RowId>{2, 3}));
  EXPECT_EQ(sample.Matching(" NOT" + list + ")"), (std::vector<RowId>{0, 1, 3}));
}

// The message is only the part that must occur in the full text; the common beginning is checked
// separately.
struct RefusalCase {
  const char* expression;
  const char* message;
};

TEST(FilterExpressionTest, RefusesAnythingElseNamingThePosition) {
  // Positions count from 1 and point at where the expected piece should start: "ResFile" has 7
  // characters, so the missing operator is at 8. For a quote or bracket that is never closed, the
  // position is that of the opening one, such as 11 in "ResFile = 'abc".
  const RefusalCase cases[] = {
      {"ResFile", "position 8: an operator is expected (=, <>, <, <=, >, >=, LIKE or IS)"},
      {"ResFile = vltrc", "position 11: a value in single quotes is expected"},
      {"ResFile = 10", "position 11: a value in single quotes is expected"},
      {"ResFile = 'abc", "position 11: the closing quote is missing"},
      {"[ResFile = 'a'", "position 1: the closing bracket is missing"},
      {"[] = 'a'", "position 1: a field name is expected"},
      {"= 'a'", "position 1: a field name is expected"},
      {"Nope = 'a'", "position 1: there is no field named 'Nope'"},
      {"ResFile = 'a' ResID = 'b'", "position 15: AND or OR is expected"},
      {"ResFile = 'a' AND", "position 18: a field name is expected"},
      {"(ResFile = 'a'", "position 15: ')' is expected"},
      {"NOT ResFile = 'a'", "position 5: '(' is expected after NOT"},
      {"ResFile IS 'a'", "position 12: NULL is expected after IS"},
      {"ResFile IS NOT 'a'", "position 16: NULL is expected after IS NOT"},
      {"ResFile != 'a'", "position 9: an operator is expected"},
      {"ResFile == 'a'", "position 10: a value in single quotes is expected"},
  };
  FieldSet fields = FieldSet::ResourceFields();
  for (const RefusalCase& c : cases) {
    try {
      FilterExpression::Parse(c.expression, fields);
      // Reached only when nothing was thrown. ADD_FAILURE, unlike FAIL, lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted: " << c.expression;
    } catch (const platform::EOleException& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.expression << " -> " << e.Message();
      // rfind with position 0 can match only at the very start, so this checks how the message
      // begins.
      EXPECT_EQ(e.Message().rfind("The filter cannot be read at ", 0), 0u) << e.Message();
    }
  }
}

TEST(FilterExpressionTest, DeepBracketsAreRefusedNotOverflowed) {
  FieldSet fields = FieldSet::ResourceFields();
  // With 100000 brackets, a parser that calls itself for each one would use up the stack, which no
  // test can catch; the depth has to be refused with an exception before that.
  std::string deep = std::string(100000, '(') + "ResFile='a'" + std::string(100000, ')');
  EXPECT_THROW(FilterExpression::Parse(deep, fields), platform::EOleException);

  // A long list of alternatives (the grid's "in" list) is no deeper than one bracket.
  std::string list = " (";
  for (int i = 0; i < 50000; ++i) list += (i ? " OR [ResID] = '" : "[ResID] = '") + std::to_string(i) + "'";
  list += ")";
  Sample sample;
  // The list holds the numbers 0 to 49999 as text, and "10" is the only one that is a ResID, that
  // of row 3.
  EXPECT_EQ(sample.Matching(list), std::vector<RowId>{3});
}

// The stored text is UTF-8 while the expression is in the code page in force. C4 E3 BA C3 in GBK
// and the six UTF-8 bytes in row 4 are the same two characters, so the filter must convert before
// it compares. In the Like pattern "_" stands for the whole second character, not for one of its
// bytes.
TEST(FilterExpressionTest, ValuesAreTextOfTheCodePage) {
  text::ScopedCodePage gbk("CP936");
  Sample sample;
  sample.Add({"vltrcClass", "prZ", "\xE4\xBD\xA0\xE5\xA5\xBD", std::nullopt});            // stored as UTF-8
  EXPECT_EQ(sample.Matching(" [Original] = '\xC4\xE3\xBA\xC3'"), std::vector<RowId>{4});  // the same in GBK
  EXPECT_EQ(sample.Matching(" [Original] Like '\xC4\xE3_'"), std::vector<RowId>{4});
}

}  // namespace
}  // namespace editor
