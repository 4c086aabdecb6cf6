#include "editor/disk_sync/unsaved_rows.h"

#include "editor/disk_sync/column_sync.h"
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

void UnsavedRows::Tell(std::size_t before) {
  if (count_ != before && changed_) changed_();
}

void UnsavedRows::Recount() {
  const std::size_t before = count_;
  const RowStore& rows = table_.Rows();
  differs_.assign(rows.SlotCount(), false);
  count_ = 0;
  if (sync_) {
    for (RowId row = 0; row < rows.SlotCount(); ++row) {
      if (RowDiffers(rows, row, fileField_, idField_, textField_, *sync_)) {
        differs_[row] = true;
        ++count_;
      }
    }
  }
  Tell(before);
}

void UnsavedRows::Update(std::size_t position) {
  if (!table_.IsOpen() || position >= static_cast<std::size_t>(table_.RowCount())) return;
  const RowId row = table_.ViewRowId(position);
  const RowStore& rows = table_.Rows();
  if (differs_.size() < rows.SlotCount()) differs_.resize(rows.SlotCount(), false);
  const bool now = sync_ && RowDiffers(rows, row, fileField_, idField_, textField_, *sync_);
  if (now == differs_[row]) return;
  const std::size_t before = count_;
  differs_[row] = now;
  count_ = now ? count_ + 1 : count_ - 1;
  Tell(before);
}

}  // namespace editor::disk_sync
