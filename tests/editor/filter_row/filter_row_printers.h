// Readable failure output for the filter row's value types.
#pragma once

#include <ostream>

#include "editor/filter_row/filter_cell_parser.h"

namespace editor {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints.
inline void PrintTo(const FilterCondition& condition, std::ostream* out) {
  *out << "{op " << static_cast<int>(condition.op) << ", \"" << condition.value << "\", items";
  for (const text::Text& item : condition.items) *out << " \"" << item << "\"";
  *out << "}";
}

// Any join other than And prints as Or; each condition goes through the overload above.
inline void PrintTo(const FilterCell& cell, std::ostream* out) {
  *out << (cell.join == FilterJoin::And ? "And[" : "Or[");
  for (const FilterCondition& condition : cell.conditions) PrintTo(condition, out);
  *out << "]";
}

}  // namespace editor
