// The "Custom filter" dialog without its window: its operator entries, the cell text
// its two rows write, and the split of a cell's present text back over the two rows.
//
// Each row is an operator entry and a value. The empty entry writes the value alone, as
// typed (the user may type a whole condition there); an in-list entry writes "in(" value
// ")" (the value is the list's items as typed); a null entry writes "=Null" / "<>Null"
// and ignores the value; every other entry writes its operator and an operand built from
// the value ("~" value "%" for "begins with" ...), quoted only when the cell would not
// read it back as exactly that operand (blanks at its ends, "&", "|", AND, OR, NULL, a
// leading quote or operator character, or nothing at all: "=" with an empty value writes
// "=''").
#pragma once

#include <array>
#include <string_view>

#include "editor/filter_row/filter_cell_parser.h"
#include "text/code_page.h"

namespace editor {

// In the order of the dialog's lists.
enum class CustomFilterOperator {
  None, Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual,
  BeginsWith, NotBeginsWith, EndsWith, NotEndsWith, Contains, NotContains,
  Like, NotLike, InList, NotInList, IsNull, IsNotNull,
};

// The entries' captions in UTF-8, for the window, indexed by CustomFilterOperator.
inline constexpr std::array<std::string_view, 19> kCustomFilterOperatorCaptions = {
    "",         "等于",       "不等于",     "大于",   "大于或等于", "小于",   "小于或等于",
    "以此起始", "不以此起始", "以此结尾",   "不以此结尾", "包含",   "不包含", "通配",
    "不通配",   "在此列表中", "不在此列表中", "是空", "非空"};

struct CustomFilterRow {
  CustomFilterOperator op = CustomFilterOperator::None;
  text::Text value;
  bool operator==(const CustomFilterRow&) const = default;
};

struct CustomFilter {
  CustomFilterRow first, second;
  FilterJoin join = FilterJoin::And;  // the "&And" / "&Or" radio buttons; And preselected
  bool operator==(const CustomFilter&) const = default;
};

// The text one row writes; empty only for the empty entry with an empty value.
text::Text WriteCustomFilterRow(const CustomFilterRow& row);

// What "OK" puts into the column's filter cell: the first row's text, then " AND " or
// " OR " and the second row's text when the second gives any. A first row that gives
// nothing leaves the second row's text alone (no leading " AND ").
text::Text WriteCustomFilter(const CustomFilter& filter);

// The dialog's opening state for a cell's present text: each condition in its row with
// its entry, And unless joined by OR. An empty cell gives two empty rows; a cell that
// cannot be read lands whole in the first row's value under the empty entry. Writing
// the result back always gives a cell that reads as the same conditions.
CustomFilter SplitCustomFilter(std::string_view cellText);

}  // namespace editor
