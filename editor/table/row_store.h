// The rows of the working table, compactly.
//
// Each row is one block holding its field lengths and then its values (UTF-8, each
// either null or a text, empty texts included). Blocks are packed into slabs of up
// to a megabyte rather than allocated one by one; a replaced or removed row leaves its
// old block behind as garbage, and once garbage passes a quarter of the live bytes
// the slabs with the most garbage are emptied into the newest one and freed, so
// that the store stays within about 1.25 times its live bytes. Row ids are dense
// and never reused, so they also give the order in which rows were added.
// Single-threaded, but for AdoptReplacements, which runs on threads of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

using RowId = std::uint32_t;
// A field's value: nullopt is null; otherwise the text, possibly empty.
using FieldValue = std::optional<std::string_view>;

class RowStore {
 public:
  explicit RowStore(std::size_t fieldCount = 0) : fieldCount_(fieldCount) {}
  RowStore(RowStore&& other) noexcept;
  RowStore& operator=(RowStore&& other) noexcept;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;
  ~RowStore();

  std::size_t FieldCount() const { return fieldCount_; }
  // Ids run from 0 to SlotCount() - 1; removed rows leave their slot empty.
  std::size_t SlotCount() const { return rows_.size(); }
  std::size_t LiveCount() const { return liveCount_; }
  // Grows with every change of the rows or their values (not with moves of blocks
  // that keep them): equal counts mean the same values.
  std::uint64_t Changes() const { return changes_; }
  bool IsLive(RowId row) const { return row < rows_.size() && rows_[row] != nullptr; }
  // Sum of the byte lengths of all values held.
  std::size_t TextBytes() const { return textBytes_; }

  // `values` has FieldCount() entries; they may point into this store.
  RowId Add(std::span<const FieldValue> values);
  // Rows encoded apart, on any thread, and added in one copy: EncodeTo appends to
  // `out` the block Add would store for `values`; AddEncoded adds a row from such
  // a block made for a store of this many fields.
  static void EncodeTo(std::string& out, std::span<const FieldValue> values);
  // The same in two steps: the bytes of the block, then the block written at `out`.
  static std::size_t EncodedSize(std::span<const FieldValue> values);
  static void EncodeAt(char* out, std::span<const FieldValue> values);
  RowId AddEncoded(std::string_view block);
  // Blocks encoded apart (EncodeTo's form, one after the other in `bytes`) taken over
  // as a slab without a copy: AdoptBlocks hands the buffer to the store, AddAdopted
  // adds a row from the block at `offset` of it, EndAdopted counts the blocks no row
  // took as garbage. Until EndAdopted the slab is never compacted away.
  std::uint32_t AdoptBlocks(std::unique_ptr<char[]> bytes, std::size_t size);
  // The same for a buffer of `size` bytes whose first `used` hold the blocks.
  std::uint32_t AdoptBlocks(std::unique_ptr<char[]> bytes, std::size_t size, std::size_t used);
  RowId AddAdopted(std::uint32_t slab, std::size_t offset);
  // AddAdopted for the blocks at `offsets`, in that order, without reading them:
  // their sizes and the bytes of their values sum to `blockBytes` and `textBytes`.
  // Returns the first new row; the others follow it.
  RowId AddAdoptedRun(std::uint32_t slab, std::span<const std::size_t> offsets, std::size_t blockBytes,
                      std::size_t textBytes);
  void EndAdopted(std::uint32_t slab);

  // Live rows' blocks with `field` set to `value`, made apart (on any thread, while
  // the store does not change): PlanReplacement tells the row's new block's bytes
  // and its old one's, or nullopt when SetField would not make a new block for it
  // (the value fits in place, or the block changes form); EncodeReplaced writes the
  // new block at `out`. AdoptReplacements then gives each row the block at `offset`
  // of an adopted slab, as SetField would, without reading either block, one part
  // of them on each of several threads (no other call on the store meanwhile). The
  // rows must be live and all different, unchanged since they were planned; the
  // slabs adopted and not ended.
  struct Replacement {
    RowId row = 0;
    std::uint32_t slab = 0;    // the caller's to set
    std::uint64_t offset = 0;  // the caller's to set
    std::uint64_t size = 0;    // the new block's bytes
    std::uint64_t oldSize = 0;
  };
  std::optional<Replacement> PlanReplacement(RowId row, std::size_t field, std::string_view value) const;
  void EncodeReplaced(RowId row, std::size_t field, std::string_view value, char* out) const;
  void AdoptReplacements(std::span<const std::vector<Replacement>> parts);

  // Room that stores gave up (their freed slabs), kept for any store and any thread
  // to take, up to a few hundred megabytes: an import fills hundreds of megabytes
  // of new blocks, and the pages of fresh room cost more to clear than the blocks
  // cost to write. TakeRoom gives a buffer of at least `bytes` and at most `most`
  // (a kept one when there is one, else a new one of exactly `bytes`) and its size.
  struct Room {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };
  static Room TakeRoom(std::size_t bytes, std::size_t most = SIZE_MAX);

  void Replace(RowId row, std::span<const FieldValue> values);
  // Makes a live row's field null where its block lies, which only shrinks it: no
  // new block, no copy of the other values beyond moving them up.
  void ClearField(RowId row, std::size_t field);
  // Gives a live row's field `value` (which must not lie in this store) in one pass
  // over its block: in place when it is no longer than the old value.
  void SetField(RowId row, std::size_t field, std::string_view value);
  void Remove(RowId row);
  void Clear();
  // Room for `rows` row ids in all; grows by half at least, so that many small
  // reservations cost no more than appending.
  void Reserve(std::size_t rows) {
    if (rows <= rows_.capacity()) return;
    rows = std::max(rows, rows_.capacity() + rows_.capacity() / 2);
    rows_.reserve(rows);
    slabOfRow_.reserve(rows);
  }

  // The value of a live row's field; valid until the next Add, Replace or Remove.
  FieldValue Get(RowId row, std::size_t field) const;
  // Every value of a live row at once (Get walks the fields before the one asked
  // for); `values` holds FieldCount() entries.
  void GetAll(RowId row, std::span<FieldValue> values) const;

  // Hints that `row` will be read soon: walks in view order jump about the heap,
  // and fetching a row ahead hides most of the wait.
  // PrefetchSlot, a few rows further ahead, fetches the pointer Prefetch follows.
  void Prefetch(RowId row) const {
#if defined(__GNUC__)
    if (row < rows_.size()) __builtin_prefetch(rows_[row]);
#endif
  }
  void PrefetchSlot(RowId row) const {
#if defined(__GNUC__)
    if (row < rows_.size()) __builtin_prefetch(&rows_[row]);
#endif
  }

 private:
  struct Slab {
    char* bytes = nullptr;  // null for a freed slab
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t live = 0;     // bytes of the blocks still in use
    std::vector<RowId> rows;  // rows whose blocks were placed here, some moved on since
    bool adopting = false;    // adopted, not ended: never compacted away
  };

  char* Encode(std::span<const FieldValue> values, RowId row, std::size_t& textBytes);
  std::uint32_t UnusedSlab();
  char* Allocate(std::size_t bytes, RowId row);
  // The form byte and the field lengths before a block's values.
  std::size_t HeaderBytes(const char* block) const { return 1 + fieldCount_ * (block[0] != 0 ? 4 : 2); }
  std::size_t BlockSize(const char* block) const;
  std::size_t TextBytesOf(const char* block) const;
  void Discard(const char* block, std::uint32_t slab);
  void Compact();
  void Evacuate(std::uint32_t slab);

  std::size_t fieldCount_ = 0;
  std::vector<char*> rows_;
  std::vector<std::uint32_t> slabOfRow_;
  std::vector<Slab> slabs_;
  std::vector<std::uint32_t> freeSlabs_;
  static constexpr std::uint32_t kNoSlab = 0xFFFFFFFF;
  std::uint32_t current_ = kNoSlab;   // the slab new blocks go to
  std::size_t liveCount_ = 0;
  std::uint64_t changes_ = 0;
  std::size_t textBytes_ = 0;
  std::size_t liveBlockBytes_ = 0;
  std::size_t garbageBytes_ = 0;
};

}  // namespace editor
