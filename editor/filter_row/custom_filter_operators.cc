/*
 * Converts between the two rows of a custom filter and the text of a filter cell, in both
 * directions. Writing builds each row's text, tries it on the cell parser and falls back to quotes
 * when it would be read differently. Splitting parses the cell and turns each condition back into
 * an operator entry and a value, with like patterns and lists handled apart. No state is kept
 * between calls; the two directions agree because both rely on ParseFilterCell.
 */
#include "editor/filter_row/custom_filter_operators.h"

#include "editor/filter_row/filter_row_expression.h"

namespace editor {
namespace {

using Op = CustomFilterOperator;

// `prefix` + the operand, unquoted when the cell reads that back as exactly `operand`
// under `expected`; the cell reader itself decides, so the two can never disagree.
text::Text WriteOperand(std::string_view prefix, std::string_view operand, FilterOperator expected) {
  // A value with a leading blank shows why the trial is needed: "= a" reads back as "a", so the
  // value is quoted instead.
  text::Text plain = text::Text(prefix).append(operand);
  ParsedFilterCell parsed = ParseFilterCell(plain);
  // The count matters as well as the value: "=a & b" would be read as two conditions.
  if (parsed.ok() && parsed.cell.conditions.size() == 1 && parsed.cell.conditions[0].op == expected &&
      parsed.cell.conditions[0].value == operand) {
    return plain;
  }
  return text::Text(prefix) + QuoteFilterValue(operand);
}

// Tries the item as a list of its own. An item such as "a,b" would come back as two, and an empty
// one would be refused, so both are quoted.
text::Text ListItem(const text::Text& item) {
  ParsedFilterCell parsed = ParseFilterCell("in(" + item + ")");
  if (parsed.ok() && parsed.cell.conditions.size() == 1 &&
      parsed.cell.conditions[0].items == std::vector<text::Text>{item}) {
    return item;
  }
  return QuoteFilterValue(item);
}

// A like pattern back to the entry that writes it, stripping the "%" the entry adds.
CustomFilterRow LikeRow(const text::Text& pattern, bool negated) {
  // The pattern with both signs is tested first, otherwise "%ing%" would be taken for a "begins
  // with" of "%ing". The length tests keep at least one character of value: "%" alone stays a
  // plain like, and "%%" becomes "begins with" the value "%".
  const bool starts = !pattern.empty() && pattern.front() == '%';
  const bool ends = !pattern.empty() && pattern.back() == '%';
  if (starts && ends && pattern.size() > 2)
    return {negated ? Op::NotContains : Op::Contains, pattern.substr(1, pattern.size() - 2)};
  if (ends && pattern.size() > 1)
    return {negated ? Op::NotBeginsWith : Op::BeginsWith, pattern.substr(0, pattern.size() - 1)};
  if (starts && pattern.size() > 1) return {negated ? Op::NotEndsWith : Op::EndsWith, pattern.substr(1)};
  return {negated ? Op::NotLike : Op::Like, pattern};
}

// The inverse of WriteCustomFilterRow for a parsed condition. The null operators carry no value,
// and the list operators fold their items into one text.
CustomFilterRow RowOf(const FilterCondition& condition) {
  switch (condition.op) {
    case FilterOperator::Equal: return {Op::Equal, condition.value};
    case FilterOperator::NotEqual: return {Op::NotEqual, condition.value};
    case FilterOperator::Greater: return {Op::Greater, condition.value};
    case FilterOperator::GreaterOrEqual: return {Op::GreaterOrEqual, condition.value};
    case FilterOperator::Less: return {Op::Less, condition.value};
    case FilterOperator::LessOrEqual: return {Op::LessOrEqual, condition.value};
    case FilterOperator::Like: return LikeRow(condition.value, false);
    case FilterOperator::NotLike: return LikeRow(condition.value, true);
    case FilterOperator::IsNull: return {Op::IsNull, {}};
    case FilterOperator::IsNotNull: return {Op::IsNotNull, {}};
    case FilterOperator::InList:
    case FilterOperator::NotInList: {
      text::Text items;
      for (const text::Text& item : condition.items) {
        // Empty text can stand for "first item" because ListItem never gives an empty result: an
        // empty item comes out quoted.
        if (!items.empty()) items += ", ";
        items += ListItem(item);
      }
      return {condition.op == FilterOperator::InList ? Op::InList : Op::NotInList, items};
    }
  }
  // Reached only by a value that is none of the enumerators above.
  return {};
}

}  // namespace

text::Text WriteCustomFilterRow(const CustomFilterRow& row) {
  const text::Text& v = row.value;
  switch (row.op) {
    case Op::None: return v;
    case Op::Equal: return WriteOperand("=", v, FilterOperator::Equal);
    case Op::NotEqual: return WriteOperand("<>", v, FilterOperator::NotEqual);
    case Op::Greater: return WriteOperand(">", v, FilterOperator::Greater);
    case Op::GreaterOrEqual: return WriteOperand(">=", v, FilterOperator::GreaterOrEqual);
    case Op::Less: return WriteOperand("<", v, FilterOperator::Less);
    case Op::LessOrEqual: return WriteOperand("<=", v, FilterOperator::LessOrEqual);
    // The percent sign is added before the trial, so the check covers the whole pattern: "ab"
    // gives ~ab%, while "a&b" has to be quoted as ~'a&b%'.
    case Op::BeginsWith: return WriteOperand("~", v + "%", FilterOperator::Like);
    case Op::NotBeginsWith: return WriteOperand("!~", v + "%", FilterOperator::NotLike);
    case Op::EndsWith: return WriteOperand("~", "%" + v, FilterOperator::Like);
    case Op::NotEndsWith: return WriteOperand("!~", "%" + v, FilterOperator::NotLike);
    case Op::Contains: return WriteOperand("~", "%" + v + "%", FilterOperator::Like);
    case Op::NotContains: return WriteOperand("!~", "%" + v + "%", FilterOperator::NotLike);
    case Op::Like: return WriteOperand("~", v, FilterOperator::Like);
    case Op::NotLike: return WriteOperand("!~", v, FilterOperator::NotLike);
    case Op::InList: return "in(" + v + ")";
    case Op::NotInList: return "!in(" + v + ")";
    case Op::IsNull: return "=Null";
    case Op::IsNotNull: return "<>Null";
  }
  return v;
}

text::Text WriteCustomFilter(const CustomFilter& filter) {
  text::Text first = WriteCustomFilterRow(filter.first);
  text::Text second = WriteCustomFilterRow(filter.second);
  // With both rows empty this returns the first, so the cell becomes empty too.
  if (second.empty()) return first;
  if (first.empty()) return second;
  return first + (filter.join == FilterJoin::And ? " AND " : " OR ") + second;
}

CustomFilter SplitCustomFilter(std::string_view cellText) {
  CustomFilter filter;
  ParsedFilterCell parsed = ParseFilterCell(cellText);
  if (!parsed.ok()) {
    filter.first.value = text::Text(cellText);
    return filter;
  }
  if (parsed.cell.conditions.empty()) return filter;
  filter.first = RowOf(parsed.cell.conditions[0]);
  // The parser refuses a third condition, so two rows hold all that a readable cell can contain.
  if (parsed.cell.conditions.size() > 1) filter.second = RowOf(parsed.cell.conditions[1]);
  filter.join = parsed.cell.join;
  return filter;
}

}  // namespace editor
