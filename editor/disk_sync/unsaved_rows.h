// Follows how many rows of the working table hold, in one column, a text that is
// not the language's files' text as last synced (column_sync.h): the edits posted
// and not yet written. Undoing back to the written text counts as not changed.
//
// It listens to the table as a view does: a row told changed or added is looked at
// again at once. A reset after which the rows' values may differ (bulk work, an
// undo of many rows) or a removal leaves the count stale: the owner is told, and
// counts again with Recount when it suits it (once for many resets). A reset that
// changed no value (a filter, an order) costs nothing. Qt-free; used from the
// table's thread, the recount itself spread over threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/disk_sync/sync_record.h"
#include "editor/table/row_id.h"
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
  // The same for a record just made from the table's texts (an import, a Save): no
  // row differs, and nothing need be counted.
  void FollowMadeFromTable(const ColumnSync* sync);
  void Recount();

  std::size_t Count() const { return count_; }
  bool Stale() const { return stale_; }
  // Called when Count() changed, and when it went stale.
  void SetChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

  void ViewReset() override;
  void RowChanged(std::size_t position) override { Update(position); }
  void RowInserted(std::size_t position) override { Update(position); }
  void RowRemoved(std::size_t) override { GoStale(); }
  void CurrentRowChanged() override {}

 private:
  void Update(std::size_t position);
  void GoStale();
  void Tell() {
    if (changed_) changed_();
  }

  TResourceTable& table_;
  std::size_t fileField_, idField_, textField_;
  const ColumnSync* sync_ = nullptr;
  std::vector<std::uint8_t> differs_;  // by row id
  std::size_t count_ = 0;
  bool stale_ = false;
  std::uint64_t countedAt_ = ~std::uint64_t{0};  // the rows' Changes() the count was made at
  std::function<void()> changed_;
};

}  // namespace editor::disk_sync
