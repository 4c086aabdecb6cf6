// The rows of the working table, compactly.
//
// Each row is one block (row_codec.h) holding its field lengths and then its
// values. Blocks are packed into slabs of up to a megabyte rather than allocated
// one by one; a replaced or removed row leaves its old block behind as garbage, and
// once garbage passes a quarter of the live bytes the slabs with the most garbage
// are emptied into the newest one and freed, so that the store stays within about
// 1.25 times its live bytes. Freed slabs go to the store's kept room (kept_room.h),
// at most as many bytes as its blocks ever took and at most 256 MB, freed with the
// store; a store assigned another's rows keeps its own room. Row ids are dense and never reused, so they also give the order in which
// rows were added. Single-threaded; merges (column_merge.h) take blocks made on
// other threads through RowStoreAdoption (row_store_adoption.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/row_id.h"
#include "editor/table/store/kept_room.h"
#include "editor/table/store/row_codec.h"

namespace editor {

class RowStore {
 public:
  explicit RowStore(std::size_t fieldCount = 0);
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
  RowId AddEncoded(std::string_view block);

  void Replace(RowId row, std::span<const FieldValue> values);
  // Makes a live row's field null where its block lies, which only shrinks it: no
  // new block, no copy of the other values beyond moving them up.
  void ClearField(RowId row, std::size_t field);
  // Gives a live row's field `value` (which must not lie in this store) in one pass
  // over its block: in place when it is no longer than the old value.
  void SetField(RowId row, std::size_t field, std::string_view value);
  void Remove(RowId row);
  // Drops every row; their slabs go to the kept room.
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
  FieldValue Get(RowId row, std::size_t field) const { return row_codec::Get(rows_[row], fieldCount_, field); }
  // Every value of a live row at once (Get walks the fields before the one asked
  // for); `values` holds FieldCount() entries.
  void GetAll(RowId row, std::span<FieldValue> values) const { row_codec::GetAll(rows_[row], fieldCount_, values); }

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
  friend class RowStoreAdoption;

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
  std::size_t BlockSize(const char* block) const { return row_codec::BlockSize(block, fieldCount_); }
  std::size_t TextBytesOf(const char* block) const { return row_codec::TextBytes(block, fieldCount_); }
  void Discard(const char* block, std::uint32_t slab);
  // Counts `bytes` given up by live blocks as garbage, and compacts when it is due.
  void AddGarbage(std::size_t bytes);
  void Compact();
  void Evacuate(std::uint32_t slab);
  void KeepRoom(Slab& slab);
  const std::shared_ptr<KeptRoom>& SharedRoom();  // made when first needed

  std::size_t fieldCount_ = 0;
  std::vector<char*> rows_;
  std::vector<std::uint32_t> slabOfRow_;
  std::vector<Slab> slabs_;
  std::vector<std::uint32_t> freeSlabs_;
  std::uint32_t current_ = kNoId;  // the slab new blocks go to
  std::size_t liveCount_ = 0;
  std::uint64_t changes_ = 0;
  std::size_t textBytes_ = 0;
  std::size_t liveBlockBytes_ = 0;
  std::size_t mostBlockBytes_ = 0;  // the most liveBlockBytes_ ever was: bounds the kept room
  std::size_t garbageBytes_ = 0;
  // Shared with merges being prepared on other threads, which take room from it.
  std::shared_ptr<KeptRoom> room_;
};

}  // namespace editor
