// Follows how many rows of the working table hold, in one column, a text that is
// not the language's files' text as last synced (column_sync.h): the edits posted
// and not yet written. Undoing back to the written text counts as not changed.
//
// It listens to the table as a view does: a row told changed or added is looked at
// again, anything larger (a reset after bulk work, undo, a filter change; a removal)
// counts every row again. Qt-free; used from the table's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "editor/disk_sync/sync_record.h"
#include "editor/table/row_store.h"
#include "editor/table/table_view_observer.h"

namespace editor {
class TResourceTable;
}

namespace editor::disk_sync {

class UnsavedRows : public TableViewObserver {
 public:
  // The table must be open and hold ResFile, ResID and `column` (EDatabaseError).
  UnsavedRows(TResourceTable& table, std::string_view column);
  ~UnsavedRows() override;
  UnsavedRows(const UnsavedRows&) = delete;
  UnsavedRows& operator=(const UnsavedRows&) = delete;

  // The record to compare with (none: nothing counts), and counts again. The record
  // must outlive its use here.
  void Follow(const ColumnSync* sync);
  std::size_t Count() const { return count_; }
  // Called whenever Count() changes.
  void SetChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

  void ViewReset() override { Recount(); }
  void RowChanged(std::size_t position) override { Update(position); }
  void RowInserted(std::size_t position) override { Update(position); }
  void RowRemoved(std::size_t) override { Recount(); }
  void CurrentRowChanged() override {}

  void Recount();

 private:
  void Update(std::size_t position);
  void Tell(std::size_t before);

  TResourceTable& table_;
  std::size_t fileField_, idField_, textField_;
  const ColumnSync* sync_ = nullptr;
  std::vector<bool> differs_;  // by row id
  std::size_t count_ = 0;
  std::function<void()> changed_;
};

}  // namespace editor::disk_sync
