// Fetching the rows a walk over the view is about to read.
//
// Rows lie about the heap in the order they were added, not in view order, so a
// walk waits for memory at every row unless the row's slot (in the row store's
// table of blocks) and then its block are asked for ahead: the slot sixteen steps
// ahead, the block eight.
#pragma once

#include "editor/table/store/row_store.h"
#include "editor/table/view_order.h"

namespace editor {

class ViewPrefetch {
 public:
  // For a walk that stands on `from`; the view must not change while it lasts.
  ViewPrefetch(const ViewOrder& view, const RowStore& rows, ViewOrder::Cursor from)
      : view_(view), rows_(rows), slotAhead_(from), blockAhead_(from) {
    for (int k = 0; k < kSlotsAhead && slotsLeft_; ++k) slotsLeft_ = view_.Next(slotAhead_);
    for (int k = 0; k < kBlocksAhead && blocksLeft_; ++k) blocksLeft_ = view_.Next(blockAhead_);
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

 private:
  static constexpr int kSlotsAhead = 16, kBlocksAhead = 8;
  const ViewOrder& view_;
  const RowStore& rows_;
  ViewOrder::Cursor slotAhead_, blockAhead_;
  bool slotsLeft_ = true, blocksLeft_ = true;
};

}  // namespace editor
