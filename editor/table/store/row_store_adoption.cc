/*
 * Gives a row store blocks that were written elsewhere, without copying them. A buffer becomes a
 * slab, rows are then pointed into it one at a time, as a run or as replacements, and ending the
 * adoption turns the bytes no row took into garbage. The code works directly on the store's
 * private vectors and totals, so each step has to leave row pointers, slab numbers, live bytes and
 * counts in agreement.
 */
#include "editor/table/store/row_store_adoption.h"

#include <numeric>
#include <utility>

#include "platform/parallel_for.h"

namespace editor {

std::uint32_t RowStoreAdoption::AdoptBlocks(SystemRoomPtr bytes, std::size_t size, std::size_t used) {
  const std::uint32_t index = rows_.UnusedSlab();
  RowStore::Slab& slab = rows_.slabs_[index];
  // From here the slab owns the buffer and `bytes` is empty. Live bytes start at zero however
  // large `used` is, so `adopting` has to mark the slab until its rows have been added.
  slab.bytes = bytes.release();
  slab.size = size;
  slab.used = used;
  slab.live = 0;
  slab.adopting = true;
  return index;
}

// The block must already be complete, as its size is read from it: header bytes plus text bytes.
// The new id is the slot count before the call, so the pushes to rows_ and slabOfRow_ must stay
// paired.
RowId RowStoreAdoption::AddAdopted(std::uint32_t slab, std::size_t offset) {
  RowStore& s = rows_;
  ++s.changes_;
  const RowId row = static_cast<RowId>(s.rows_.size());
  char* block = s.slabs_[slab].bytes + offset;
  const std::size_t text = s.TextBytesOf(block);
  const std::size_t size = row_codec::HeaderBytes(block, s.fieldCount_) + text;
  s.rows_.push_back(block);
  s.slabOfRow_.push_back(slab);
  s.slabs_[slab].live += size;
  s.slabs_[slab].rows.push_back(row);
  s.liveBlockBytes_ += size;
  s.mostBlockBytes_ = std::max(s.mostBlockBytes_, s.liveBlockBytes_);
  ++s.liveCount_;
  s.textBytes_ += text;
  return row;
}

// `blockBytes` and `textBytes` must be the sums over exactly the blocks at `offsets`; they go into
// the totals unchecked. With no offsets no row is added and the id the next row would get is
// returned.
RowId RowStoreAdoption::AddAdoptedRun(std::uint32_t slab, std::span<const std::size_t> offsets,
                                      std::size_t blockBytes, std::size_t textBytes) {
  RowStore& s = rows_;
  ++s.changes_;
  const RowId first = static_cast<RowId>(s.rows_.size());
  const std::size_t count = offsets.size();
  char* const base = s.slabs_[slab].bytes;
  s.rows_.resize(first + count);
  for (std::size_t k = 0; k < count; ++k) s.rows_[first + k] = base + offsets[k];
  s.slabOfRow_.resize(first + count, slab);
  std::vector<RowId>& placed = s.slabs_[slab].rows;
  placed.resize(placed.size() + count);
  // Fills only the tail just added: with `first` 10 and three offsets the slab's list gains 10, 11
  // and 12.
  std::iota(placed.end() - static_cast<std::ptrdiff_t>(count), placed.end(), first);
  s.slabs_[slab].live += blockBytes;
  s.liveBlockBytes_ += blockBytes;
  s.mostBlockBytes_ = std::max(s.mostBlockBytes_, s.liveBlockBytes_);
  s.liveCount_ += count;
  s.textBytes_ += textBytes;
  return first;
}

void RowStoreAdoption::EndAdopted(std::uint32_t slab) {
  RowStore& s = rows_;
  // Cleared before AddGarbage, which may compact at once and should then see an ordinary slab.
  // With 1000 bytes used and 900 live, 100 bytes become garbage.
  s.slabs_[slab].adopting = false;
  s.AddGarbage(s.slabs_[slab].used - s.slabs_[slab].live);
}

std::optional<RowStoreAdoption::Replacement> RowStoreAdoption::PlanReplacement(RowId row, std::size_t field,
                                                                               std::string_view value) const {
  const char* block = rows_.rows_[row];
  if (row_codec::FitsInPlace(block, field, value)) return std::nullopt;
  const std::optional<std::size_t> size = row_codec::SplicedSize(block, rows_.fieldCount_, field, value);
  if (!size) return std::nullopt;  // another form
  Replacement replacement;
  replacement.row = row;
  // Kept in the plan so that AdoptReplacements can do its counting without reading the old block.
  replacement.oldSize = rows_.BlockSize(block);
  replacement.size = *size;
  return replacement;
}

void RowStoreAdoption::EncodeReplaced(RowId row, std::size_t field, std::string_view value, char* out) const {
  row_codec::SpliceTo(rows_.rows_[row], rows_.fieldCount_, field, value, out);
}

void RowStoreAdoption::AdoptReplacements(std::span<const std::vector<Replacement>> parts) {
  RowStore& s = rows_;
  ++s.changes_;
  // Each part swaps its own rows' blocks and counts what its slabs gain and lose;
  // the counts are summed after, and garbage is looked at once, at the end. A new
  // block's values are its old one's but one, so text and block bytes change alike.
  struct Counts {
    // Signed, because a part may take more bytes from a slab than it gives it.
    std::vector<std::int64_t> live;  // by slab
    std::vector<std::pair<std::uint32_t, RowId>> placed;
    std::size_t newBytes = 0, oldBytes = 0;
  };
  std::vector<Counts> counts(parts.size());
  // Each task writes its own Counts and the elements of its own rows, which is why no row may
  // appear twice. slabs_ is only read here; its totals and lists wait for the loop below, since
  // several parts may touch one slab.
  platform::ParallelFor(parts.size(), parts.size(), [&](std::size_t part, std::size_t, std::size_t) {
    Counts& c = counts[part];
    c.live.assign(s.slabs_.size(), 0);
    c.placed.reserve(parts[part].size());
    for (const Replacement& r : parts[part]) {
      // Must come before slabOfRow_ is overwritten below, or the loss would be charged to the new
      // slab.
      c.live[s.slabOfRow_[r.row]] -= static_cast<std::int64_t>(r.oldSize);
      c.live[r.slab] += static_cast<std::int64_t>(r.size);
      c.placed.emplace_back(r.slab, r.row);
      s.rows_[r.row] = s.slabs_[r.slab].bytes + r.offset;
      s.slabOfRow_[r.row] = r.slab;
      c.newBytes += r.size;
      c.oldBytes += r.oldSize;
    }
  });
  std::size_t garbage = 0;
  for (const Counts& c : counts) {
    for (std::size_t slab = 0; slab < c.live.size(); ++slab) {
      s.slabs_[slab].live = static_cast<std::size_t>(static_cast<std::int64_t>(s.slabs_[slab].live) + c.live[slab]);
    }
    // The row's entry in its old slab's list stays behind; slabOfRow_ tells which slab really
    // holds it.
    for (const auto& [slab, row] : c.placed) s.slabs_[slab].rows.push_back(row);
    s.liveBlockBytes_ = s.liveBlockBytes_ + c.newBytes - c.oldBytes;
    s.textBytes_ = s.textBytes_ + c.newBytes - c.oldBytes;
    garbage += c.oldBytes;
  }
  s.mostBlockBytes_ = std::max(s.mostBlockBytes_, s.liveBlockBytes_);
  // Comes last because it may compact, which needs pointers, slab lists and live bytes to be
  // settled.
  s.AddGarbage(garbage);
}

}  // namespace editor
