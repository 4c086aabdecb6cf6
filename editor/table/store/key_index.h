// The key index (the table's lookup cursor): a hash index on (ResFile, ResID) for
// FindRow and the merges.
//
// Keys compare exactly, byte for byte, on the values as the table holds them, cut
// at the field widths the way an assignment cuts them (so that a key a file held
// longer than its width is found by the text an assignment would have stored).
// Rows whose key fields are null are not indexed (a null never equals a text).
//
// Each distinct key takes one slot (open addressing, linear probing), which leads to
// the rows holding that key, chained in the order they were added. A table file may
// hold many rows of one key: they share one slot, so a lookup costs O(1) on average
// however many there are, and Find walks the chain only past rows that `accept`
// refuses. Adding a row of a key already indexed costs O(1) when it is the newest
// row of that key (the import's case); the index grows as keys are added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/store/row_store.h"
#include "editor/table/store/uninitialized.h"

namespace editor {

class KeyIndex {
 public:
  // Indexes every live row of `rows` on the two fields, of the given widths.
  KeyIndex(const RowStore& rows, std::size_t fileField, std::size_t fileWidth, std::size_t idField,
               std::size_t idWidth);

  // `file` and `id` as an assignment stores them (see AssignedValue).
  std::optional<RowId> Find(std::string_view file, std::string_view id, const std::function<bool(RowId)>& accept) const;

  // Add a row after it was stored; Remove while it still holds the indexed key.
  void Add(RowId row);
  void Remove(RowId row);
  bool IndexesField(std::size_t field) const { return field == fileField_ || field == idField_; }
  std::size_t FileField() const { return fileField_; }
  std::size_t IdField() const { return idField_; }

  // ---- For merging many rows in one step --------------------------------------------
  // Makes room for `keys` more distinct keys, so that AddAt never has to grow.
  void Reserve(std::size_t keys);
  // Where a key lies: its slot when indexed (`found`, `row` the earliest row added
  // with it), else the free slot it would take. Valid until the next change.
  struct Place {
    std::size_t slot = 0;
    bool found = false;
    RowId row = 0;
  };
  Place Locate(std::uint32_t hash, std::string_view file, std::string_view id) const;
  // Indexes `row`, stored with the key that Locate did not find, in the slot it
  // gave; Reserve must have made room for it.
  void AddAt(const Place& place, std::uint32_t hash, RowId row);
  // For a merge that looks many keys up in the order of their hashes, which walks
  // the slots from one end to the other: the earliest row of the first slot whose
  // key has this hash, and how many slots in its probe run have it. One slot and a
  // row that holds the key mean the key is indexed; no slot, that it is not.
  struct Candidate {
    RowId row = 0;
    std::size_t matches = 0;  // slots whose key has the hash
  };
  Candidate CandidateFor(std::uint32_t hash) const;
  // True when the row holds the key (as Find compares it).
  bool HoldsKey(RowId row, std::string_view file, std::string_view id) const;
  // Indexes `row`, stored with a key that is not indexed yet; Reserve must have made
  // room for it. Keys added in the order of their hashes fill the slots in order.
  void AddNew(std::uint32_t hash, RowId row);

 private:
  struct Slot {
    std::uint32_t hash;
    RowId head;  // the earliest row of the key; kNoId when the slot is free
    RowId tail;  // the latest
  };

  struct Key {
    std::string_view file, id;
    std::string fileCut, idCut;  // hold the parts that had to be cut
  };
  bool KeyOf(RowId row, Key& key) const;
  void Chain(Slot& slot, RowId row);
  void Link(RowId row, RowId next);
  RowId Next(RowId row) const { return row < next_.size() ? next_[row] : kNoId; }
  void FreeSlot(std::size_t at);
  void Insert(const Slot& slot);
  void Grow(std::size_t keys);
  // A key's first slot: the top bits of its hash, so that hash order is slot order.
  std::size_t Home(std::uint32_t hash) const { return shift_ >= 32 ? 0 : hash >> shift_; }

  const RowStore* rows_;
  std::size_t fileField_, fileWidth_, idField_, idWidth_;
  std::vector<Slot, Uninitialized<Slot>> slots_;
  std::vector<RowId> next_;  // by row id: the next row of the same key; kNoId at the end and past it
  std::size_t used_ = 0;     // slots taken, one a distinct key
  unsigned shift_ = 28;      // 32 - log2(slot count)
};

// The hash of a key; the two parts are kept apart, ("ab", "c") and ("a", "bc") differ.
std::uint32_t HashKey(std::string_view file, std::string_view id);
// The same in two steps, for many identifiers of one file: HashKey(file, id) equals
// HashKeyId(HashKeyFile(file), id).
std::uint64_t HashKeyFile(std::string_view file);
std::uint32_t HashKeyId(std::uint64_t fileHash, std::string_view id);

}  // namespace editor
