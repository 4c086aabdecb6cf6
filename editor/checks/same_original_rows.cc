/*
 * Keeps a hash table of row numbers in flat arrays, with chains linked by row instead of allocated
 * nodes. Build must come first, and a lookup or Follow with another store does nothing. Follow has
 * to be told of a changed Original, or the row stays in its old chain and a lookup of the new text
 * misses it.
 */
#include "editor/checks/same_original_rows.h"

#include <bit>

#include "platform/parallel_for.h"

namespace editor::checks {
namespace {

// Serves both as the end of a chain and as the mark of a row in no chain.
constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::size_t kMostStretches = 16;

std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

}  // namespace

void SameOriginalRows::Clear() {
  rows_ = nullptr;
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<std::uint32_t>().swap(heads_);
  std::vector<std::uint32_t>().swap(next_);
  std::vector<std::uint32_t>().swap(chain_);
}

std::uint32_t SameOriginalRows::ChainOf(const RowReader& rows, RowId row) const {
  if (!rows.IsLive(row)) return kNone;
  const FieldValue original = rows.Get(row, field_);
  if (!original || original->empty()) return kNone;
  // The mask picks a chain only because the number of heads is a power of two.
  return static_cast<std::uint32_t>(HashOf(*original) & (heads_.size() - 1));
}

void SameOriginalRows::Build(const RowReader& rows, std::size_t originalField) {
  Clear();
  const std::size_t slots = rows.SlotCount();
  // Sized before the hashing below, since ChainOf reads the size: 3000 slots give 8192 heads.
  heads_.assign(std::bit_ceil(std::max<std::size_t>(2 * slots, 16)), kNone);
  next_.assign(slots, kNone);
  chain_.assign(slots, kNone);
  field_ = originalField;
  // The chains' hashes on several threads, then the chains laid.
  platform::ParallelFor(slots, platform::PiecesFor(slots, 4096, kMostStretches), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (RowId row = begin; row < end; ++row) chain_[row] = ChainOf(rows, row);
  });
  for (RowId row = 0; row < slots; ++row) {
    if (chain_[row] == kNone) continue;
    // Each row goes in front, so a chain holding rows 2 and 5 is walked 5, then 2.
    next_[row] = heads_[chain_[row]];
    heads_[chain_[row]] = row;
  }
  rows_ = &rows;
}

void SameOriginalRows::Follow(const RowReader& rows, RowId row) {
  // Rows added since Build are in no chain and need no move.
  if (&rows != rows_ || row >= next_.size()) return;
  const std::uint32_t chain = ChainOf(rows, row);
  if (chain == chain_[row]) return;
  if (chain_[row] != kNone) {
    // Walks the links themselves, so that a row at the head and one further down are taken out
    // alike.
    std::uint32_t* link = &heads_[chain_[row]];
    while (*link != row) link = &next_[*link];
    *link = next_[row];
  }
  chain_[row] = chain;
  next_[row] = kNone;
  if (chain == kNone) return;
  next_[row] = heads_[chain];
  heads_[chain] = row;
}

void SameOriginalRows::ForEachRowOf(const RowReader& rows, std::string_view original,
                                    const std::function<void(RowId)>& each) const {
  if (&rows != rows_ || original.empty()) return;
  // Different texts can share a chain, so the text itself is compared.
  auto same = [&](RowId row) {
    if (!rows.IsLive(row)) return false;
    const FieldValue held = rows.Get(row, field_);
    return held && *held == original;
  };
  for (std::uint32_t row = heads_[HashOf(original) & (heads_.size() - 1)]; row != kNone; row = next_[row]) {
    if (same(row)) each(row);
  }
  for (RowId row = next_.size(); row < rows.SlotCount(); ++row) {
    if (same(row)) each(row);
  }
}

}  // namespace editor::checks
