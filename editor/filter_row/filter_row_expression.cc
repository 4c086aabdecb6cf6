/*
 * Builds the table's filter text from the typed cells. BuildFilterRowExpression parses a cell,
 * passes the result to FilterCellExpression, which renders one or two conditions through
 * ConditionExpression, and joins the non-empty pieces. Typed values enter the text through
 * QuoteFilterValue and field names through FieldRef. No state is kept between calls.
 */
#include "editor/filter_row/filter_row_expression.h"

namespace editor {
namespace {

std::string_view ComparisonText(FilterOperator op) {
  switch (op) {
    case FilterOperator::Equal: return "=";
    case FilterOperator::NotEqual: return "<>";
    case FilterOperator::Greater: return ">";
    case FilterOperator::GreaterOrEqual: return ">=";
    case FilterOperator::Less: return "<";
    case FilterOperator::LessOrEqual: return "<=";
    default: return "";
  }
}

text::Text FieldRef(std::string_view field) {
  text::Text ref = "[";
  ref.append(field).append("]");
  return ref;
}

text::Text ListExpression(std::string_view field, const std::vector<text::Text>& items) {
  text::Text out = " (";
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += " OR ";
    out += FieldRef(field) + " = " + QuoteFilterValue(items[k]);
  }
  out += ")";
  return out;
}

text::Text ConditionExpression(std::string_view field, const FilterCondition& condition) {
  const text::Text ref = " " + FieldRef(field);
  switch (condition.op) {
    case FilterOperator::Like:
      return ref + " Like " + QuoteFilterValue(condition.value);
    case FilterOperator::NotLike:
      return " Not (" + ref + " Like " + QuoteFilterValue(condition.value) + ")";
    case FilterOperator::IsNull:
      return ref + " IS NULL";
    case FilterOperator::IsNotNull:
      return ref + " IS NOT NULL";
    case FilterOperator::InList:
      return ListExpression(field, condition.items);
    case FilterOperator::NotInList:
      // ListExpression brings its own leading blank and brackets, so NOT covers the whole OR chain
      // and not just the first item.
      return " NOT" + ListExpression(field, condition.items);
    default:
      return ref + " " + text::Text(ComparisonText(condition.op)) + " " + QuoteFilterValue(condition.value);
  }
}

}  // namespace

text::Text QuoteFilterValue(std::string_view value) {
  text::Text out;
  // Room for the two outer quotes; a quote inside needs one more byte, as O'Neil (6 bytes) becomes
  // 'O''Neil' (9 bytes).
  out.reserve(value.size() + 2);
  out.push_back('\'');
  // 0x27 is never a trail byte in the code pages the editor runs in, so bytes will do.
  for (char c : value) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

text::Text FilterCellExpression(std::string_view field, const FilterCell& cell) {
  if (cell.conditions.empty()) return {};
  text::Text first = ConditionExpression(field, cell.conditions[0]);
  if (cell.conditions.size() == 1) return first;
  text::Text second = ConditionExpression(field, cell.conditions[1]);
  if (cell.join == FilterJoin::And) return first + " AND " + second;
  // The brackets keep the OR inside its cell: AND binds tighter, so a OR b joined to another
  // cell's c would otherwise read as a OR (b AND c).
  return "(" + first + " OR " + second + ")";
}

FilterRowExpression BuildFilterRowExpression(const std::vector<FilterRowCell>& cells) {
  FilterRowExpression result;
  for (const FilterRowCell& cell : cells) {
    ParsedFilterCell parsed = ParseFilterCell(cell.cellText);
    // A refused cell drops the pieces already built, so the caller gets either a complete
    // expression or just the error.
    if (!parsed.ok()) return FilterRowExpression{{}, std::move(parsed.error)};
    text::Text piece = FilterCellExpression(cell.field, parsed.cell);
    if (piece.empty()) continue;
    if (!result.expression.empty()) result.expression += " AND ";
    result.expression += piece;
  }
  return result;
}

}  // namespace editor
