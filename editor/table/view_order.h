// The view's rows in order, with positions.
//
// An order-statistic list: the row ids of the view in blocks of at most a few
// thousand, a Fenwick tree over the block sizes, and for every row the block that
// holds it. Finding a row's position, or the row at a position, costs
// O(block + log n) without comparing any texts; stepping with a cursor costs O(1).
//
// Added rows wait unplaced until something asks about positions: a few are then
// put in place one by one (a binary search each, O(log n) comparisons), many at
// once by sorting the whole view again (O(n log n)), so that an import of n rows
// costs O(n log n) in all. Queries that place waiting rows are not const.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "editor/table/row_order.h"
#include "editor/table/store/row_store.h"

namespace editor {

class ViewOrder {
 public:
  // A place in the view; valid until the next change of the view (see Version).
  struct Cursor {
    std::uint32_t block = 0;   // index of the block in view order
    std::uint32_t offset = 0;  // index within the block
  };

  // The order rows are placed in; it must outlive the view.
  void SetOrder(const RowOrder* order) { rowOrder_ = order; }

  // Replaces the view with `ordered`, which must already be in order. Row ids must
  // lie below `slotCount`.
  void Assign(std::span<const RowId> ordered, std::size_t slotCount);
  void Clear();

  std::size_t Size() const { return size_ + waiting_.size(); }
  bool Empty() const { return Size() == 0; }
  bool Contains(RowId row) const { return row < blockOfRow_.size() && blockOfRow_[row] != kNoId; }
  // Changes whenever rows are added, removed or reordered.
  std::uint64_t Version() const { return version_; }

  // Cursors; Locate needs Contains(row), CursorAt a position below Size(), First
  // and Last a view that is not empty. A cursor is valid until the next change.
  Cursor Locate(RowId row);
  Cursor CursorAt(std::size_t position);
  // The same without placing waiting rows, so that it may run on several threads at
  // once: only for a view with none waiting (after any query that places them).
  Cursor PlacedCursorAt(std::size_t position) const;
  Cursor First();
  Cursor Last();
  std::size_t PositionOf(Cursor cursor) const;
  RowId RowAt(Cursor cursor) const { return blocks_[order_[cursor.block]][cursor.offset]; }
  // Steps the cursor; false, and the cursor unchanged, at the end or the start.
  bool Next(Cursor& cursor) const;
  bool Prior(Cursor& cursor) const;

  // Adds `row` to the view; it takes its place by the order when asked for.
  void Add(RowId row);
  // Adds the rows first .. first + count - 1, as Add for each.
  void AddRun(RowId first, std::size_t count);
  // Removes `row`, which must be in the view.
  void Erase(RowId row);
  // Rows of the view whose order fields changed since they were placed: they take
  // their places again when asked for, as if erased and added. Many at once cost one
  // sort of the view rather than a search each.
  void Requeue(std::span<const RowId> rows);

  // The rows in view order.
  std::vector<RowId> Rows();
  // The rows in no particular order, without placing waiting rows.
  std::vector<RowId> Members() const;

 private:
  static constexpr std::uint32_t kWaiting = kNoId - 1;

  void Settle();
  void SortRows(std::vector<RowId>& rows) const;
  void Place(RowId row);
  std::uint32_t NewBlock();
  void SplitBlock(std::size_t index);
  void RebuildIndex();
  void FenwickAdd(std::size_t index, int delta);
  std::size_t FenwickPrefix(std::size_t index) const;

  std::vector<std::vector<RowId>> blocks_;  // by block id
  std::vector<std::uint32_t> order_;        // block ids in view order
  std::vector<std::uint32_t> indexOf_;      // block id -> index in order_
  std::vector<std::uint32_t> blockOfRow_;   // row id -> block id, or kNoId
  std::vector<std::uint32_t> fenwick_;      // 1-based, over order_ indices
  std::vector<std::uint32_t> freeBlocks_;
  std::vector<RowId> waiting_;  // added, not yet placed
  const RowOrder* rowOrder_ = nullptr;
  std::size_t size_ = 0;  // rows placed in blocks
  std::uint64_t version_ = 0;
};

}  // namespace editor
