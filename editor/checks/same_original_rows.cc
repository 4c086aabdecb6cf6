#include "editor/checks/same_original_rows.h"

#include <bit>

#include "editor/table/parallel_stretches.h"

namespace editor::checks {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::size_t kMostStretches = 16;

std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

}  // namespace

void SameOriginalRows::Clear() {
  rows_ = nullptr;
  std::vector<std::uint32_t>().swap(heads_);
  std::vector<std::uint32_t>().swap(next_);
}

void SameOriginalRows::Build(const RowStore& rows, std::size_t originalField) {
  Clear();
  const std::size_t slots = rows.SlotCount();
  heads_.assign(std::bit_ceil(std::max<std::size_t>(2 * slots, 16)), kNone);
  next_.assign(slots, kNone);
  const std::size_t mask = heads_.size() - 1;
  // The hashes on several threads, kept in next_ until the chains are laid.
  std::vector<std::uint32_t> hashes(slots, kNone);
  ForStretches(slots, StretchesFor(slots, kMostStretches), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (RowId row = begin; row < end; ++row) {
      if (!rows.IsLive(row)) continue;
      const FieldValue original = rows.Get(row, originalField);
      if (original && !original->empty()) hashes[row] = static_cast<std::uint32_t>(HashOf(*original) & mask);
    }
  });
  for (RowId row = 0; row < slots; ++row) {
    if (hashes[row] == kNone) continue;
    next_[row] = heads_[hashes[row]];
    heads_[hashes[row]] = row;
  }
  rows_ = &rows;
  field_ = originalField;
}

void SameOriginalRows::ForEachRowOf(const RowStore& rows, std::string_view original,
                                    const std::function<void(RowId)>& each) const {
  if (&rows != rows_ || original.empty()) return;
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
