// Filter expressions of the working table: the criteria the file filter and the
// grid's filter row write, parsed once and evaluated per row.
//
// Grammar (keywords in any letter case, blanks between tokens):
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := "(" expression ")" | NOT "(" expression ")" | condition
//   condition  := field ( op value | LIKE value | IS [NOT] NULL )
//   field      := name | "[" name "]"        op := = <> < <= > >=
//   value      := 'text', a quote inside doubled
// Comparisons and LIKE ignore letter case (ASCII, Latin, Greek and Cyrillic
// letters); in a LIKE pattern "%" and "*" match any run of characters and "_" one
// character, anywhere. A comparison or LIKE on a null field is false, IS NULL true,
// and NOT negates. An empty or blank expression lets every row through. Anything
// else fails with EOleException naming the 1-based byte position of the fault.
//
// Evaluation is linear in the row's value: a LIKE pattern is compiled once (see
// like_pattern.h), and an OR of equalities on one field ("in (...)" of the filter
// row) is one lookup among the sorted values.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/field_set.h"
#include "editor/table/store/row_store.h"

namespace editor {

class FilterExpression {
 public:
  // Lets every row through.
  FilterExpression();
  FilterExpression(FilterExpression&&) noexcept;
  FilterExpression& operator=(FilterExpression&&) noexcept;
  ~FilterExpression();

  // `text` is Text in the process's code page; field names are resolved in `fields`.
  static FilterExpression Parse(std::string_view text, const FieldSet& fields);

  bool LetsAllThrough() const;
  bool Matches(const RowStore& rows, RowId row) const;

  struct Node;

 private:
  std::vector<Node> nodes_;  // nodes_.back() is the root
  mutable std::u32string scratch_;
};

}  // namespace editor
