// The lookup cursor: a hash index on (ResFile, ResID) for FindRow.
//
// Keys compare exactly, byte for byte, on the values as the table holds them, cut
// at the field widths the way an assignment cuts them (so that a key a file held
// longer than its width is found by the text an assignment would have stored).
// Rows whose key fields are null are not indexed (a null never equals a text).
// Duplicate keys are all indexed; Find gives the earliest added row among those
// that `accept` lets through. Open addressing with linear probing: one lookup costs
// O(1) on average, and the index grows as rows are added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/row_store.h"

namespace editor {

class LookupCursor {
 public:
  // Indexes every live row of `rows` on the two fields, of the given widths.
  LookupCursor(const RowStore& rows, std::size_t fileField, std::size_t fileWidth, std::size_t idField,
               std::size_t idWidth);

  // `file` and `id` as an assignment stores them (see AssignedValue).
  std::optional<RowId> Find(std::string_view file, std::string_view id, const std::function<bool(RowId)>& accept) const;

  // Add a row after it was stored; Remove while it still holds the indexed key.
  void Add(RowId row);
  void Remove(RowId row);
  bool IndexesField(std::size_t field) const { return field == fileField_ || field == idField_; }
  std::size_t FileField() const { return fileField_; }
  std::size_t IdField() const { return idField_; }

 private:
  struct Slot {
    std::uint32_t hash;
    RowId row;  // kEmpty when free
  };
  static constexpr RowId kEmpty = 0xFFFFFFFF;

  struct Key {
    std::string_view file, id;
    std::string fileCut, idCut;  // hold the parts that had to be cut
  };
  bool KeyOf(RowId row, Key& key) const;
  void Insert(std::uint32_t hash, RowId row);
  void Grow();

  const RowStore* rows_;
  std::size_t fileField_, fileWidth_, idField_, idWidth_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// The hash of a key; the two parts are kept apart, ("ab", "c") and ("a", "bc") differ.
std::uint32_t HashKey(std::string_view file, std::string_view id);

}  // namespace editor
