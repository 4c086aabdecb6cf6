/*
 * Turns row ids into positions and back by keeping them in ordered blocks. Add and AddRun only put
 * ids in waiting_; Settle, run first by Locate, CursorAt, First, Last and Rows, moves them into
 * blocks, through Place or through SortRows and Assign. A block keeps its id while order_ says
 * where it stands; indexOf_ and fenwick_ are derived from order_ and the block sizes, so a change
 * to those needs RebuildIndex or FenwickAdd. No block listed in order_ is left empty, which Last,
 * Next, Prior and Place rely on.
 */
#include "editor/table/view_order.h"

#include <algorithm>
#include <numeric>

#include "platform/parallel_for.h"

namespace editor {
namespace {

// Blocks are filled half-way, so that inserts split them only now and then, and
// split when they pass the maximum.
constexpr std::size_t kFillBlock = 1024;
constexpr std::size_t kMaxBlock = 2048;

}  // namespace

// Clear runs before `ordered` is read, so the span must not point into this view's own vectors.
// 2500 rows become blocks of 1024, 1024 and 452.
void ViewOrder::Assign(std::span<const RowId> ordered, std::size_t slotCount) {
  Clear();
  blockOfRow_.assign(slotCount, kNoId);
  for (std::size_t start = 0; start < ordered.size(); start += kFillBlock) {
    std::size_t end = std::min(ordered.size(), start + kFillBlock);
    std::uint32_t id = NewBlock();
    blocks_[id].assign(ordered.begin() + start, ordered.begin() + end);
    for (RowId row : blocks_[id]) blockOfRow_[row] = id;
    order_.push_back(id);
  }
  size_ = ordered.size();
  RebuildIndex();
}

void ViewOrder::Clear() {
  waiting_.clear();
  blocks_.clear();
  order_.clear();
  indexOf_.clear();
  blockOfRow_.clear();
  fenwick_.clear();
  freeBlocks_.clear();
  size_ = 0;
  ++version_;
}

ViewOrder::Cursor ViewOrder::Locate(RowId row) {
  Settle();
  std::uint32_t id = blockOfRow_[row];
  const std::vector<RowId>& rows = blocks_[id];
  auto at = std::find(rows.begin(), rows.end(), row);
  return Cursor{indexOf_[id], static_cast<std::uint32_t>(at - rows.begin())};
}

ViewOrder::Cursor ViewOrder::CursorAt(std::size_t position) {
  Settle();
  return PlacedCursorAt(position);
}

ViewOrder::Cursor ViewOrder::PlacedCursorAt(std::size_t position) const {
  // Fenwick descent: the last block whose preceding blocks hold at most `position` rows.
  std::size_t count = order_.size();
  // With blocks of 3, 2 and 4 rows, fenwick_[1..3] is 3, 5, 4. Position 4 refuses the step of 2 (5
  // > 4), takes the step of 1 and ends at block 1, offset 1. A position equal to the row count
  // would end past the last block.
  std::size_t index = 0, rest = position;
  std::size_t step = 1;
  while (step * 2 <= count) step *= 2;
  for (; step > 0; step /= 2) {
    if (index + step <= count && fenwick_[index + step] <= rest) {
      index += step;
      rest -= fenwick_[index];
    }
  }
  return Cursor{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(rest)};
}

ViewOrder::Cursor ViewOrder::First() {
  Settle();
  return Cursor{};
}

ViewOrder::Cursor ViewOrder::Last() {
  Settle();
  std::uint32_t index = static_cast<std::uint32_t>(order_.size() - 1);
  return Cursor{index, static_cast<std::uint32_t>(blocks_[order_[index]].size() - 1)};
}

std::size_t ViewOrder::PositionOf(Cursor cursor) const { return FenwickPrefix(cursor.block) + cursor.offset; }

bool ViewOrder::Next(Cursor& cursor) const {
  if (cursor.offset + 1 < blocks_[order_[cursor.block]].size()) {
    ++cursor.offset;
    return true;
  }
  if (cursor.block + 1 < order_.size()) {
    ++cursor.block;
    cursor.offset = 0;
    return true;
  }
  return false;
}

bool ViewOrder::Prior(Cursor& cursor) const {
  if (cursor.offset > 0) {
    --cursor.offset;
    return true;
  }
  if (cursor.block > 0) {
    --cursor.block;
    cursor.offset = static_cast<std::uint32_t>(blocks_[order_[cursor.block]].size() - 1);
    return true;
  }
  return false;
}

void ViewOrder::Add(RowId row) {
  if (row >= blockOfRow_.size()) {
    blockOfRow_.resize(std::max<std::size_t>(row + 1, blockOfRow_.size() + blockOfRow_.size() / 2), kNoId);
  }
  blockOfRow_[row] = kWaiting;
  waiting_.push_back(row);
  ++version_;
}

void ViewOrder::AddRun(RowId first, std::size_t count) {
  if (count == 0) return;
  const std::size_t end = first + count;
  if (end > blockOfRow_.size()) {
    blockOfRow_.resize(std::max<std::size_t>(end, blockOfRow_.size() + blockOfRow_.size() / 2), kNoId);
  }
  std::fill(blockOfRow_.begin() + first, blockOfRow_.begin() + static_cast<std::ptrdiff_t>(end), kWaiting);
  waiting_.resize(waiting_.size() + count);
  std::iota(waiting_.end() - static_cast<std::ptrdiff_t>(count), waiting_.end(), first);
  ++version_;
}

// Leaves waiting_ empty; if it placed anything, cursors taken earlier are void. With 3200 placed
// rows, up to 100 waiting ones go in singly and 101 cause a sort; with none placed, any number is
// sorted.
void ViewOrder::Settle() {
  if (waiting_.empty()) return;
  ++version_;
  // One by one costs a binary search each; sorting all again costs about as much
  // as a few dozen rows per thousand.
  if (waiting_.size() * 32 <= size_) {
    std::vector<RowId> waiting = std::move(waiting_);
    waiting_.clear();
    for (RowId row : waiting) Place(row);
    return;
  }
  std::vector<RowId> rows = Members();
  SortRows(rows);
  // The slot count is passed by value, so it is read before Assign clears blockOfRow_.
  Assign(rows, blockOfRow_.size());
}

// A large view whose first order field has few values (ResFile: four files) sorts
// as one run per value, the runs on several cores, laid end to end in the order of
// their values; anything else as a whole.
void ViewOrder::SortRows(std::vector<RowId>& rows) const {
  constexpr std::size_t kSplitFrom = 1 << 16;
  constexpr std::size_t kMostRuns = 16;
  const RowOrder& order = *rowOrder_;
  if (rows.size() < kSplitFrom || order.Fields().size() < 2) {
    order.Sort(rows);
    return;
  }
  std::vector<std::string_view> values;
  std::vector<std::vector<RowId>> runs;
  for (RowId row : rows) {
    const std::string_view value = order.FirstValue(row);
    std::size_t run = 0;
    while (run < values.size() && values[run] != value) ++run;
    if (run == values.size()) {
      // A seventeenth value gives up the split; `rows` is still whole here, as the runs hold
      // copies of its ids.
      if (values.size() == kMostRuns) {
        order.Sort(rows);
        return;
      }
      values.push_back(value);
      runs.emplace_back();
    }
    runs[run].push_back(row);
  }
  std::vector<std::size_t> byValue(runs.size());
  for (std::size_t i = 0; i < byValue.size(); ++i) byValue[i] = i;
  std::sort(byValue.begin(), byValue.end(),
            [&](std::size_t a, std::size_t b) { return CompareOrderText(values[a], values[b]) < 0; });
  platform::ParallelFor(runs.size(), runs.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t run = begin; run < end; ++run) order.Sort(runs[run]);
  });
  rows.clear();
  for (std::size_t run : byValue) rows.insert(rows.end(), runs[run].begin(), runs[run].end());
}

// Both searches compare `row` with rows already placed, so those must still be in order; this is
// why Requeue takes changed rows out of their blocks first.
void ViewOrder::Place(RowId row) {
  const RowOrder& order = *rowOrder_;
  ++size_;
  if (order_.empty()) {
    std::uint32_t id = NewBlock();
    blocks_[id].push_back(row);
    blockOfRow_[row] = id;
    order_.push_back(id);
    RebuildIndex();
    return;
  }
  // The first block whose last row does not sort before `row`; the last block when
  // `row` sorts after every row.
  std::size_t low = 0, high = order_.size();
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (order.Less(blocks_[order_[middle]].back(), row)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // If three blocks end in 10, 20 and 30, a row sorting as 15 gives index 1, and one sorting as 35
  // gives low = 3, brought back to the last block, 2.
  std::size_t index = std::min(low, order_.size() - 1);
  std::uint32_t id = order_[index];
  std::vector<RowId>& rows = blocks_[id];
  auto at = std::lower_bound(rows.begin(), rows.end(), row, [&order](RowId a, RowId b) { return order.Less(a, b); });
  rows.insert(at, row);
  blockOfRow_[row] = id;
  if (rows.size() > kMaxBlock) {
    // SplitBlock rebuilds the tree from the block sizes, which already count the new row, so a
    // FenwickAdd as well would count it twice. `rows` may dangle after this call.
    SplitBlock(index);
  } else {
    FenwickAdd(index, 1);
  }
}

// Finds the row by its id and compares no order fields, so it also works once those have changed.
// The row must be in the view: kNoId is no index into blocks_.
void ViewOrder::Erase(RowId row) {
  if (blockOfRow_[row] == kWaiting) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), row));
    blockOfRow_[row] = kNoId;
    ++version_;
    return;
  }
  std::uint32_t id = blockOfRow_[row];
  std::vector<RowId>& rows = blocks_[id];
  rows.erase(std::find(rows.begin(), rows.end(), row));
  blockOfRow_[row] = kNoId;
  --size_;
  ++version_;
  if (rows.empty()) {
    order_.erase(order_.begin() + indexOf_[id]);
    rows.shrink_to_fit();
    freeBlocks_.push_back(id);
    RebuildIndex();
  } else {
    FenwickAdd(indexOf_[id], -1);
  }
}

void ViewOrder::Requeue(std::span<const RowId> rows) {
  if (rows.empty()) return;
  if (rows.size() * 32 <= size_) {
    // Erase and Add never settle, so every listed row has left the blocks before one is placed
    // again. An id listed twice is found waiting the second time and passed over.
    for (RowId row : rows) {
      if (blockOfRow_[row] == kWaiting) continue;  // not placed yet: nothing to undo
      Erase(row);
      Add(row);
    }
    return;
  }
  // Everything waits again; the next question about positions sorts the view once.
  std::vector<RowId> members = Members();
  std::size_t slotCount = blockOfRow_.size();
  Clear();
  blockOfRow_.assign(slotCount, kNoId);
  for (RowId row : members) blockOfRow_[row] = kWaiting;
  // size_ is 0 after Clear, so the next Settle sorts instead of placing rows singly.
  waiting_ = std::move(members);
}

std::vector<RowId> ViewOrder::Rows() {
  Settle();
  return Members();
}

// Blocks come first, in view order, then the waiting rows; with none waiting the result is the
// view order itself, which Rows gets by settling beforehand.
std::vector<RowId> ViewOrder::Members() const {
  std::vector<RowId> result;
  result.reserve(Size());
  for (std::uint32_t id : order_) result.insert(result.end(), blocks_[id].begin(), blocks_[id].end());
  result.insert(result.end(), waiting_.begin(), waiting_.end());
  return result;
}

std::uint32_t ViewOrder::NewBlock() {
  if (!freeBlocks_.empty()) {
    std::uint32_t id = freeBlocks_.back();
    freeBlocks_.pop_back();
    return id;
  }
  blocks_.emplace_back();
  return static_cast<std::uint32_t>(blocks_.size() - 1);
}

void ViewOrder::SplitBlock(std::size_t index) {
  std::uint32_t newId = NewBlock();  // may grow blocks_: take references afterwards
  std::vector<RowId>& rows = blocks_[order_[index]];
  std::vector<RowId>& moved = blocks_[newId];
  std::size_t half = rows.size() / 2;
  moved.assign(rows.begin() + half, rows.end());
  rows.resize(half);
  for (RowId row : moved) blockOfRow_[row] = newId;
  order_.insert(order_.begin() + index + 1, newId);
  RebuildIndex();
}

void ViewOrder::RebuildIndex() {
  indexOf_.assign(blocks_.size(), kNoId);
  std::size_t count = order_.size();
  fenwick_.assign(count + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    indexOf_[order_[i]] = static_cast<std::uint32_t>(i);
    fenwick_[i + 1] += static_cast<std::uint32_t>(blocks_[order_[i]].size());
    // The parent is the node number plus its lowest set bit: node 6 (binary 110) passes its sum to
    // node 8. Children have lower numbers than their parent, so each node is complete when reached
    // and one pass is enough.
    std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent <= count) fenwick_[parent] += fenwick_[i + 1];
  }
}

void ViewOrder::FenwickAdd(std::size_t index, int delta) {
  // Climbs through the nodes whose ranges include the block: for index 4 these are nodes 5, 6, 8
  // and so on.
  for (std::size_t k = index + 1; k < fenwick_.size(); k += k & (~k + 1)) {
    fenwick_[k] += static_cast<std::uint32_t>(delta);  // wraps for -1 as intended
  }
}

std::size_t ViewOrder::FenwickPrefix(std::size_t index) const {
  std::size_t sum = 0;
  // Dropping the lowest set bit walks down disjoint ranges: for index 6, node 6 covers blocks 4
  // and 5, and node 4 covers blocks 0 to 3.
  for (std::size_t k = index; k > 0; k -= k & (~k + 1)) sum += fenwick_[k];
  return sum;
}

}  // namespace editor
