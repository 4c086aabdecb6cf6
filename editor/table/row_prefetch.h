// Fetching the rows a walk is about to read, in one place for every walk.
//
// Rows lie about the heap in the order they were added, not in the order walks
// take them (the view's, a sort's, a save's), so a walk waits for memory at every
// row unless the row's slot (in the row store's table of blocks) and then its block
// are asked for ahead: the slot kSlotsAhead steps ahead, the block kBlocksAhead.
#pragma once

#include <cstddef>

#include "editor/table/store/row_store.h"
#include "editor/table/view_order.h"

namespace editor {

inline constexpr std::size_t kSlotsAhead = 16, kBlocksAhead = 8;

// For a walk over rows given by position, [0, end): call at position `i`, with
// `rowAt(k)` the row at position k.
template <typename RowAt>
void PrefetchAhead(const RowStore& rows, std::size_t i, std::size_t end, const RowAt& rowAt) {
  if (i + kSlotsAhead < end) rows.PrefetchSlot(rowAt(i + kSlotsAhead));
  if (i + kBlocksAhead < end) rows.Prefetch(rowAt(i + kBlocksAhead));
}

// For a walk over the view from a cursor, one step at a time.
class ViewPrefetch {
 public:
  // For a walk that stands on `from`; the view must not change while it lasts.
  ViewPrefetch(const ViewOrder& view, const RowStore& rows, ViewOrder::Cursor from)
      : view_(view), rows_(rows), slotAhead_(from), blockAhead_(from) {
    for (std::size_t k = 0; k < kSlotsAhead && slotsLeft_; ++k) slotsLeft_ = view_.Next(slotAhead_);
    for (std::size_t k = 0; k < kBlocksAhead && blocksLeft_; ++k) blocksLeft_ = view_.Next(blockAhead_);
  }

  // The walk took one step forward.
  void Step() {
    if (slotsLeft_) {
      rows_.PrefetchSlot(view_.RowAt(slotAhead_));
      slotsLeft_ = view_.Next(slotAhead_);
    }
    if (blocksLeft_) {
      rows_.Prefetch(view_.RowAt(blockAhead_));
      blocksLeft_ = view_.Next(blockAhead_);
    }
  }

  // For one step alone (a move to the next row), which cannot keep cursors ahead:
  // half the distances, so that the steps that follow find their rows fetched
  // without each walking far ahead.
  static void OneStep(const ViewOrder& view, const RowStore& rows, ViewOrder::Cursor at) {
    for (std::size_t step = 0; step < kBlocksAhead && view.Next(at); ++step) {
      if (step + 1 == kBlocksAhead / 2) rows.Prefetch(view.RowAt(at));
    }
    rows.PrefetchSlot(view.RowAt(at));
  }

 private:
  const ViewOrder& view_;
  const RowStore& rows_;
  ViewOrder::Cursor slotAhead_, blockAhead_;
  bool slotsLeft_ = true, blocksLeft_ = true;
};

}  // namespace editor
