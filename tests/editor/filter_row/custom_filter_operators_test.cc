/*
 * Checks the translation between the custom filter dialog's two rows and the text of a filter
 * cell, in both directions. Write cases fix the exact text for each operator and the values that
 * need quotes. Split cases go the other way, from cell text to rows, and the same table then
 * drives a round trip through ParseFilterCell, which ties the writer, the splitter and the parser
 * to one grammar. A change to the quoting or operator rules in one of them therefore shows up
 * here.
 */
#include "editor/filter_row/custom_filter_operators.h"

#include <gtest/gtest.h>

#include "editor/filter_row/filter_cell_parser.h"
#include "filter_row_printers.h"

namespace editor {
namespace {

using Op = CustomFilterOperator;

// Called directly by the CustomFilter overload below. The operator appears as its number, which is
// also its index in the caption list.
void PrintTo(const CustomFilterRow& row, std::ostream* out) {
  *out << "{" << static_cast<int>(row.op) << ", \"" << row.value << "\"}";
}

}  // namespace

// Stands outside the unnamed namespace because googletest finds PrintTo by argument-dependent
// lookup, which does not search unnamed namespaces nested in the type's own namespace.
void PrintTo(const CustomFilter& filter, std::ostream* out) {
  *out << "{";
  PrintTo(filter.first, out);
  *out << ", ";
  PrintTo(filter.second, out);
  *out << (filter.join == FilterJoin::And ? ", And}" : ", Or}");
}

namespace {

// The enum value serves as the index into the captions, so the order of the two must change
// together. The two lookups pin this at separate places: BeginsWith is entry 7 and IsNotNull is
// entry 18, the last.
TEST(CustomFilterOperators, ListsTheEntriesInOrder) {
  const std::array<std::string_view, 19> expected = {
      "",         "等于",       "不等于",       "大于",       "大于或等于", "小于",   "小于或等于",
      "以此起始", "不以此起始", "以此结尾",     "不以此结尾", "包含",       "不包含", "通配",
      "不通配",   "在此列表中", "不在此列表中", "是空",       "非空"};
  EXPECT_EQ(kCustomFilterOperatorCaptions, expected);
  EXPECT_EQ(kCustomFilterOperatorCaptions[static_cast<int>(Op::IsNotNull)], "非空");
  EXPECT_EQ(kCustomFilterOperatorCaptions[static_cast<int>(Op::BeginsWith)], "以此起始");
}

struct WriteCase {
  Op op;
  const char* value;
  const char* written;
};

class CustomFilterWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CustomFilterWriteTest, WritesTheTextAroundTheValue) {
  EXPECT_EQ(WriteCustomFilterRow({GetParam().op, GetParam().value}), GetParam().written);
}

// Like and NotLike write the pattern as given, while the begins, ends and contains operators add
// the "%" themselves. The null operators drop the value: IsNull with "x" gives "=Null". None
// writes its value with no operator in front.
INSTANTIATE_TEST_SUITE_P(
    EveryEntry, CustomFilterWriteTest,
    ::testing::Values(WriteCase{Op::None, "ab", "ab"}, WriteCase{Op::Equal, "ab", "=ab"},
                      WriteCase{Op::NotEqual, "ab", "<>ab"}, WriteCase{Op::Greater, "ab", ">ab"},
                      WriteCase{Op::GreaterOrEqual, "ab", ">=ab"}, WriteCase{Op::Less, "ab", "<ab"},
                      WriteCase{Op::LessOrEqual, "ab", "<=ab"}, WriteCase{Op::BeginsWith, "ab", "~ab%"},
                      WriteCase{Op::NotBeginsWith, "ab", "!~ab%"}, WriteCase{Op::EndsWith, "ab", "~%ab"},
                      WriteCase{Op::NotEndsWith, "ab", "!~%ab"}, WriteCase{Op::Contains, "ab", "~%ab%"},
                      WriteCase{Op::NotContains, "ab", "!~%ab%"}, WriteCase{Op::Like, "a_b", "~a_b"},
                      WriteCase{Op::NotLike, "a_b", "!~a_b"}, WriteCase{Op::InList, "a, b", "in(a, b)"},
                      WriteCase{Op::NotInList, "a, b", "!in(a, b)"}, WriteCase{Op::IsNull, "x", "=Null"},
                      WriteCase{Op::IsNotNull, "", "<>Null"}, WriteCase{Op::None, "", ""}));

// Quotes appear only where the bare value would be read differently: empty text, a blank at either
// end, a join word or sign, a leading quote or operator, or the word null. "it's" stays bare
// because its quote is not the first character, while "'x" is wrapped and its quote doubled,
// giving '''x'. The added "%" goes inside the quotes. None is exempt, since its value is already
// cell text.
INSTANTIATE_TEST_SUITE_P(
    Quoting, CustomFilterWriteTest,
    ::testing::Values(WriteCase{Op::Equal, "Page header", "=Page header"}, WriteCase{Op::Equal, "it's", "=it's"},
                      WriteCase{Op::Equal, "", "=''"}, WriteCase{Op::Equal, " a", "=' a'"},
                      WriteCase{Op::Equal, "a ", "='a '"}, WriteCase{Op::Equal, "a AND b", "='a AND b'"},
                      WriteCase{Op::Equal, "'x", "='''x'"}, WriteCase{Op::Equal, "=x", "='=x'"},
                      WriteCase{Op::NotEqual, "null", "<>'null'"}, WriteCase{Op::Contains, "a&b", "~'%a&b%'"},
                      WriteCase{Op::EndsWith, "x | y", "~'%x | y'"}, WriteCase{Op::BeginsWith, "", "~%"},
                      WriteCase{Op::None, "=x OR y", "=x OR y"}));

// A row with None and no value drops out together with the join, whichever row it is, so no
// dangling AND or OR is written. Two such rows give an empty cell.
TEST(CustomFilterOperators, CombinesTheRowsWithTheChosenJoin) {
  EXPECT_EQ(WriteCustomFilter({{Op::Equal, "a"}, {Op::BeginsWith, "b"}, FilterJoin::And}), "=a AND ~b%");
  EXPECT_EQ(WriteCustomFilter({{Op::Equal, "a"}, {Op::IsNull, ""}, FilterJoin::Or}), "=a OR =Null");
  EXPECT_EQ(WriteCustomFilter({{Op::Equal, "a"}, {Op::None, ""}, FilterJoin::Or}), "=a");
  EXPECT_EQ(WriteCustomFilter({{Op::None, ""}, {Op::Equal, "b"}, FilterJoin::Or}), "=b");
  EXPECT_EQ(WriteCustomFilter({}), "");
}

struct SplitCase {
  const char* cell;
  CustomFilter split;
};

class CustomFilterSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CustomFilterSplitTest, OpensWithThePresentCondition) {
  EXPECT_EQ(SplitCustomFilter(GetParam().cell), GetParam().split);
}

// Compares parsed conditions and not text, because the spelling may change: "!=a" is written back
// as "<>a". Refused cells take part too; their text is kept in a None row, so it must be refused
// again after the trip.
TEST_P(CustomFilterSplitTest, WritesBackTheSameConditions) {
  ParsedFilterCell before = ParseFilterCell(GetParam().cell);
  ParsedFilterCell after = ParseFilterCell(WriteCustomFilter(SplitCustomFilter(GetParam().cell)));
  EXPECT_EQ(after.ok(), before.ok());
  EXPECT_EQ(after.cell, before.cell);
}


// A single condition leaves the second row at its default and the join at And. "~%" stays Like
// because its one "%" leaves no text to begin or end with, whereas "~%%" is BeginsWith with the
// value "%". List items lose quotes they do not need: 'o''k' becomes o'k, but ' sp ' keeps its
// quotes to protect the blanks. Cells the parser refuses, such as an open quote or three
// conditions, land whole in the first row under None.
const SplitCase kSplitCases[] = {
        SplitCase{"", CustomFilter{}}, SplitCase{"  ", CustomFilter{}},
        SplitCase{"=a", {{Op::Equal, "a"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"!=a", {{Op::NotEqual, "a"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{">=1 AND <=9", {{Op::GreaterOrEqual, "1"}, {Op::LessOrEqual, "9"}, FilterJoin::And}},
        SplitCase{"~ab%", {{Op::BeginsWith, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"!~ab%", {{Op::NotBeginsWith, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"~%ab", {{Op::EndsWith, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"!~%ab", {{Op::NotEndsWith, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"~%ab%", {{Op::Contains, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"not like %ab%", {{Op::NotContains, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"~%", {{Op::Like, "%"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"~%%", {{Op::BeginsWith, "%"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"ab", {{Op::Like, "ab"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"!~a_b", {{Op::NotLike, "a_b"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"='a AND b'", {{Op::Equal, "a AND b"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"~'%x|y%'", {{Op::Contains, "x|y"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"=Null OR =''", {{Op::IsNull, ""}, {Op::Equal, ""}, FilterJoin::Or}},
        SplitCase{"<>null", {{Op::IsNotNull, ""}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"in ('a, b', c)", {{Op::InList, "'a, b', c"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"in ('o''k', ' sp ')", {{Op::InList, "o'k, ' sp '"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"!in(a)", {{Op::NotInList, "a"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"'open", {{Op::None, "'open"}, CustomFilterRow{}, FilterJoin::And}},
        SplitCase{"a OR b OR c", {{Op::None, "a OR b OR c"}, CustomFilterRow{}, FilterJoin::And}}};

// Each cell runs through both tests of the suite, so a new entry must hold for the split and for
// the round trip.
INSTANTIATE_TEST_SUITE_P(Cells, CustomFilterSplitTest, ::testing::ValuesIn(kSplitCases));

}  // namespace
}  // namespace editor
