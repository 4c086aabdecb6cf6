// Read-only access to the rows of the working table, whatever the view, for passes
// over many rows (checks, counts, records of sources): what each row holds, never
// how it is stored. Valid while the table does not change; any number of threads
// may read at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "editor/table/row_id.h"
#include "editor/table/store/row_store.h"

namespace editor {

class RowReader {
 public:
  explicit RowReader(const RowStore& rows) : rows_(&rows) {}

  std::size_t FieldCount() const { return rows_->FieldCount(); }
  // Ids run from 0 to SlotCount() - 1; removed rows leave their slot empty.
  std::size_t SlotCount() const { return rows_->SlotCount(); }
  std::size_t LiveCount() const { return rows_->LiveCount(); }
  // Grows with every change of the rows or their values: equal counts mean the
  // same values.
  std::uint64_t Changes() const { return rows_->Changes(); }
  bool IsLive(RowId row) const { return rows_->IsLive(row); }
  // Sum of the byte lengths of all values held.
  std::size_t TextBytes() const { return rows_->TextBytes(); }

  // A live row's field as stored (standard UTF-8, not cut to the field's width);
  // nullopt for null. Valid until the table changes.
  FieldValue Get(RowId row, std::size_t field) const { return rows_->Get(row, field); }
  // Every value of a live row at once; `values` holds FieldCount() entries.
  void GetAll(RowId row, std::span<FieldValue> values) const { rows_->GetAll(row, values); }

  // Hints that `row` will be read soon (Prefetch), or a few rows later (PrefetchSlot).
  void Prefetch(RowId row) const { rows_->Prefetch(row); }
  void PrefetchSlot(RowId row) const { rows_->PrefetchSlot(row); }

 private:
  const RowStore* rows_;
};

}  // namespace editor
