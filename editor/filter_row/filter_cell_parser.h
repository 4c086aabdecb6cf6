// The filter row's cell language: what a user may type into one column's filter cell.
//
// A cell holds nothing (blanks only), one condition, or two conditions joined by
// AND / OR / "&" / "|". A condition is an operator and its operand:
//   "=" "<>" "!=" ">" ">=" "<" "<="   compare with a value ("!=" is "<>")
//   "~"  or LIKE                       like the value ("%" any run, "_" one character)
//   "!~" or NOT LIKE                   not like the value
//   "in (a, b)"  or IN (...)           equal to one of the items
//   "!in (a, b)" or NOT IN (...)       equal to none of them
//   "=Null", "<>Null", "!=Null"        the field has no value / has one
//   a value alone                      like the value;  NULL alone / NOT NULL: no value / a value
// Keywords (AND OR NOT LIKE IN NULL) are whole words in any letter case. A value is
// either quoted ('...', a quote inside written twice) and then may hold anything, or
// unquoted: everything up to the next "&", "|", a blank-preceded AND / OR, or the end,
// trailing blanks dropped; it may hold inner blanks, but no "&", "|", AND, OR or NULL
// word, and it may not start with an operator character or a quote. A quote further
// inside an unquoted value is an ordinary character. List items are quoted, or
// unquoted and ending at "," or ")"; a NULL item is the text "NULL".
// The text is scanned character by character in the process's code page, so a trail
// byte of a double-byte character is never taken for "|" or "~"; one pass, linear.
//
// A cell that cannot be read is refused with one message, followed by the cell's text:
//   "Quote is absent: "                      a quoted value or item has no closing quote
//   "'(' expected: "                         in / !in / IN / NOT IN not followed by "("
//   "Error in expression: "                  a list with an empty item, or without ")",
//                                            or a list item followed by more than "," / ")"
//   "Unexpected expression before Null: "    NULL after an operator other than = <> !=
//                                            (">Null", "~ null"), or after text ("x Null")
//   "Unexpected expression after operator: " an operator right after the operator ("=>1",
//                                            "<>=a", "~ =b"), or anything but AND / OR
//                                            after a finished operand ("'a' b", "=Null x",
//                                            "in (a) b")
//   "Incorrect expression: "                 an operator without a value ("=", ">= AND x"),
//                                            "!" that forms no operator, NOT without
//                                            LIKE / IN / NULL after it
//   "Unexpected AND or OR: "                 AND / OR at the start or end, two in a row,
//                                            or a third condition ("a OR b OR c")
#pragma once

#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace editor {

inline constexpr std::string_view kQuoteIsAbsent = "Quote is absent: ";
inline constexpr std::string_view kParenExpected = "'(' expected: ";
inline constexpr std::string_view kErrorInExpression = "Error in expression: ";
inline constexpr std::string_view kUnexpectedBeforeNull = "Unexpected expression before Null: ";
inline constexpr std::string_view kUnexpectedAfterOperator = "Unexpected expression after operator: ";
inline constexpr std::string_view kIncorrectExpression = "Incorrect expression: ";
inline constexpr std::string_view kUnexpectedAndOr = "Unexpected AND or OR: ";

enum class FilterOperator {
  Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual,
  Like, NotLike, InList, NotInList, IsNull, IsNotNull,
};

struct FilterCondition {
  FilterOperator op = FilterOperator::Like;
  text::Text value;               // comparisons and like; quotes already undone
  std::vector<text::Text> items;  // InList and NotInList
  bool operator==(const FilterCondition&) const = default;
};

enum class FilterJoin { And, Or };

struct FilterCell {
  std::vector<FilterCondition> conditions;  // none, one or two
  FilterJoin join = FilterJoin::And;        // between the two
  bool operator==(const FilterCell&) const = default;
};

struct ParsedFilterCell {
  FilterCell cell;
  text::Text error;  // empty when the cell was read; else a message above + the cell text
  bool ok() const { return error.empty(); }
};

ParsedFilterCell ParseFilterCell(std::string_view cellText);

}  // namespace editor
