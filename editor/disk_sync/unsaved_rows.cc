/*
 * Keeps a flag per row slot and a running count of the rows whose text differs from the record.
 * Recount fills both from scratch, Update corrects them for one row, and GoStale gives the count
 * up until the next Recount or a record just made from the table. The owner hears of these changes
 * through Tell.
 */
#include "editor/disk_sync/unsaved_rows.h"

#include <numeric>

#include "editor/disk_sync/column_sync.h"
#include "platform/parallel_for.h"
#include "editor/table/resource_table.h"

namespace editor::disk_sync {

UnsavedRows::UnsavedRows(TResourceTable& table, std::string_view column)
    : table_(table),
      fileField_(table.FieldIndex("ResFile")),
      idField_(table.FieldIndex("ResID")),
      textField_(table.FieldIndex(column)) {
  table_.AddObserver(this);
}

UnsavedRows::~UnsavedRows() { table_.RemoveObserver(this); }

void UnsavedRows::Follow(const ColumnSync* sync) {
  sync_ = sync;
  Recount();
}

// The caller vouches that the texts have not changed since the record was made: the flags are
// cleared without a look at the rows.
void UnsavedRows::FollowMadeFromTable(const ColumnSync* sync) {
  sync_ = sync;
  differs_.assign(table_.Rows().SlotCount(), 0);
  count_ = 0;
  stale_ = false;
  countedAt_ = table_.Rows().Changes();
  Tell();
}

void UnsavedRows::Recount() {
  const RowReader& rows = table_.Rows();
  differs_.assign(rows.SlotCount(), 0);
  count_ = 0;
  if (sync_) {
    const std::size_t pieces = platform::PiecesFor(rows.SlotCount());
    std::vector<std::size_t> counts(pieces, 0);
    // Each piece writes only its own range of flags and its own counter, so no lock is needed.
    // That relies on a flag being a whole byte, not a packed bit.
    platform::ParallelFor(rows.SlotCount(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
      for (std::size_t row = begin; row < end; ++row) {
        if (RowDiffers(rows, static_cast<RowId>(row), fileField_, idField_, textField_, *sync_)) {
          differs_[row] = 1;
          ++counts[piece];
        }
      }
    });
    count_ = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
  }
  stale_ = false;
  countedAt_ = rows.Changes();
  Tell();
}

void UnsavedRows::GoStale() {
  if (stale_) return;
  stale_ = true;
  Tell();
}

void UnsavedRows::ViewReset() {
  if (table_.Rows().Changes() != countedAt_) GoStale();
}

void UnsavedRows::Update(std::size_t position) {
  // While the count is stale single rows are passed over, as Recount will look at them anyway.
  if (stale_ || !table_.IsOpen() || position >= static_cast<std::size_t>(table_.RowCount())) return;
  const RowId row = table_.ViewRowId(position);
  const RowReader& rows = table_.Rows();
  if (differs_.size() < rows.SlotCount()) differs_.resize(rows.SlotCount(), 0);
  const bool now = sync_ && RowDiffers(rows, row, fileField_, idField_, textField_, *sync_);
  // Only a flip moves the count: with 5 rows differing, another edit of one that still differs
  // leaves 5 and tells nobody.
  if (now == (differs_[row] != 0)) return;
  differs_[row] = now ? 1 : 0;
  count_ = now ? count_ + 1 : count_ - 1;
  Tell();
}

}  // namespace editor::disk_sync
