// The order of the view: IndexFieldNames and the comparison of rows.
//
// Each order field compares as text without regard to ASCII letter case, with byte
// order as the tie-break, so that equal texts always lie together and texts that
// differ only in case still keep apart; a null field sorts as empty text. Rows
// equal in every order field keep the order in which they were added.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "editor/table/field_set.h"
#include "editor/table/store/row_store.h"

namespace editor {

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CompareOrderText(std::string_view a, std::string_view b);

// The fields named by an IndexFieldNames text, "ResFile;ResID": names separated
// by ";", blanks around a name ignored, empty entries skipped. A name that no
// field has fails with EDatabaseError "Field '<name>' not found", unless
// `skipUnknown`, when it is left out.
std::vector<std::size_t> ParseOrderFields(std::string_view text, const FieldSet& fields, bool skipUnknown);

class RowOrder {
 public:
  RowOrder(const RowStore& rows, std::vector<std::size_t> fields) : rows_(&rows), fields_(std::move(fields)) {}

  const std::vector<std::size_t>& Fields() const { return fields_; }
  bool UsesField(std::size_t field) const;

  int Compare(RowId a, RowId b) const;
  bool Less(RowId a, RowId b) const { return Compare(a, b) < 0; }
  // True when `rows` are in this order already; reads each row once.
  bool IsSorted(std::span<const RowId> rows) const;

  // Sorts `rows` into this order, as Compare orders them. Rows are keyed by 24
  // bytes of a field at a time, and only rows whose keys tie are keyed again (the
  // next bytes, the next field, the id), so equal values, empty ones included, cost
  // no more than distinct ones. Large sorts share the work out to worker threads.
  void Sort(std::vector<RowId>& rows) const;

  // The first order field of a row as it sorts (null as empty text); rows whose
  // first fields differ compare by them alone. Needs at least one order field.
  std::string_view FirstValue(RowId row) const { return rows_->Get(row, fields_[0]).value_or(std::string_view()); }

 private:
  bool IsSortedPiece(std::span<const RowId> rows) const;

  const RowStore* rows_;
  std::vector<std::size_t> fields_;
};

}  // namespace editor
