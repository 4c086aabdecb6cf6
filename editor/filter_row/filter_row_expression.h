// The working table's filter expression built from the filter row.
//
// A condition on field F reads, a text value always between single quotes with a
// quote inside it doubled (so that no value can change the expression's structure):
//   compare       " [F] = 'v'"  (also <>, >, >=, <, <=; "!=" is written "<>")
//   like          " [F] Like 'v'"
//   not like      " Not ( [F] Like 'v')"
//   no value      " [F] IS NULL"         a value   " [F] IS NOT NULL"
//   in a list     " ([F] = 'a' OR [F] = 'b')"     not in    " NOT ([F] = 'a' OR [F] = 'b')"
// Two conditions of a cell: first + " AND " + second, or "(" + first + " OR " + second
// + ")". The cells' pieces, in the grid's present column order, are joined by " AND ";
// every piece begins with its own blank, so a blank is doubled after each " AND ".
#pragma once

#include <string_view>
#include <vector>

#include "editor/filter_row/filter_cell_parser.h"
#include "text/code_page.h"

namespace editor {

// 'v' with every quote in v doubled.
text::Text QuoteFilterValue(std::string_view value);

// The piece of one read cell on `field` (a field name without "]"); empty for an
// empty cell.
text::Text FilterCellExpression(std::string_view field, const FilterCell& cell);

struct FilterRowCell {
  text::Text field;     // the column's field name
  text::Text cellText;  // what the user typed into its filter cell
};

struct FilterRowExpression {
  text::Text expression;  // the table's new Filter; empty when every cell is empty
  text::Text error;       // the first refused cell's message; then nothing may change
  bool ok() const { return error.empty(); }
};

// The cells in the grid's present column order.
FilterRowExpression BuildFilterRowExpression(const std::vector<FilterRowCell>& cells);

}  // namespace editor
