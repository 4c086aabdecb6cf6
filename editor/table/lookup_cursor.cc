/*
 * Indexes rows by the pair of file and identifier in an open-addressing hash table with linear
 * probing. Add, Remove and the constructor derive a row's key through KeyOf, and Find uses it
 * again to confirm a hit, so the slots hold just hashes and row ids while the texts are read from
 * the RowStore. The RowStore must therefore outlive the cursor, and a changed key needs Remove
 * before the change and Add after it.
 */
#include "editor/table/lookup_cursor.h"

#include <cstring>

#include "editor/table/stored_text.h"

namespace editor {
namespace {

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
  // The length goes in because the tail is padded with zero bytes: "a" and "a" plus a zero byte
  // have the same tail and differ only here.
  std::uint64_t h = seed ^ (bytes.size() * 0x9E3779B97F4A7C15ull);
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    h = (h ^ Mix(word)) * 0x9E3779B97F4A7C15ull;
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  return Mix(h ^ Mix(tail + 1));
}

}  // namespace

std::uint32_t HashKey(std::string_view file, std::string_view id) {
  return static_cast<std::uint32_t>(HashBytes(id, HashBytes(file, 0x51ED27A3)));
}

LookupCursor::LookupCursor(const RowStore& rows, std::size_t fileField, std::size_t fileWidth, std::size_t idField,
                           std::size_t idWidth)
    : rows_(&rows), fileField_(fileField), fileWidth_(fileWidth), idField_(idField), idWidth_(idWidth) {
  // The slot count stays a power of two, so that hash & mask is a valid index; 10 live rows need
  // 20 slots and get 32.
  std::size_t capacity = 16;
  while (capacity < rows.LiveCount() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{0, kEmpty});
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (rows.IsLive(row)) Add(row);
  }
}

bool LookupCursor::KeyOf(RowId row, Key& key) const {
  FieldValue fileValue = rows_->Get(row, fileField_);
  FieldValue idValue = rows_->Get(row, idField_);
  // A row with a null in either key field is left out of the index, so Find does not return it.
  if (!fileValue || !idValue) return false;
  key.file = *fileValue;
  key.id = *idValue;
  // UTF-8 never takes fewer bytes than the Text of the same characters, so only a
  // value longer than its width in UTF-8 can need a cut.
  if (key.file.size() > fileWidth_) key.file = key.fileCut = AssignedValue(StoredToText(key.file), fileWidth_);
  if (key.id.size() > idWidth_) key.id = key.idCut = AssignedValue(StoredToText(key.id), idWidth_);
  return true;
}

void LookupCursor::Add(RowId row) {
  Key key;
  if (!KeyOf(row, key)) return;
  // At most half the slots are filled, so a probe is sure to meet an empty slot and end: with 16
  // slots the ninth row causes the growth.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  Insert(HashKey(key.file, key.id), row);
}

void LookupCursor::Insert(std::uint32_t hash, RowId row) {
  std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].row != kEmpty) at = (at + 1) & mask;
  slots_[at] = Slot{hash, row};
  ++used_;
}

void LookupCursor::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{0, kEmpty});
  used_ = 0;
  for (const Slot& slot : old) {
    if (slot.row != kEmpty) Insert(slot.hash, slot.row);
  }
}

void LookupCursor::Remove(RowId row) {
  Key key;
  if (!KeyOf(row, key)) return;
  std::size_t mask = slots_.size() - 1;
  std::size_t at = HashKey(key.file, key.id) & mask;
  while (slots_[at].row != row) {
    if (slots_[at].row == kEmpty) return;  // not indexed
    at = (at + 1) & mask;
  }
  // Backward-shift deletion: pull later members of the probe run into the gap.
  std::size_t gap = at;
  std::size_t next = (gap + 1) & mask;
  while (slots_[next].row != kEmpty) {
    std::size_t home = slots_[next].hash & mask;
    // The entry may move to the gap when its home does not lie in (gap, next].
    bool movable = gap <= next ? (home <= gap || home > next) : (home <= gap && home > next);
    // With the gap at 3 and next at 5, an entry whose home is 2 or 3 moves; one whose home is 4
    // stays, as a probe starting at 4 would miss it in slot 3.
    if (movable) {
      slots_[gap] = slots_[next];
      gap = next;
    }
    next = (next + 1) & mask;
  }
  slots_[gap] = Slot{0, kEmpty};
  --used_;
}

std::optional<RowId> LookupCursor::Find(std::string_view file, std::string_view id,
                                        const std::function<bool(RowId)>& accept) const {
  std::uint32_t hash = HashKey(file, id);
  std::size_t mask = slots_.size() - 1;
  std::optional<RowId> best;
  for (std::size_t at = hash & mask; slots_[at].row != kEmpty; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    // Duplicates of a key may stand in any order, so the run is read to its end and the lowest row
    // id wins; a higher one is skipped before its texts are read.
    if (slot.hash != hash || (best && *best < slot.row)) continue;
    Key key;
    if (!KeyOf(slot.row, key) || key.file != file || key.id != id) continue;
    if (accept && !accept(slot.row)) continue;
    best = slot.row;
  }
  return best;
}

}  // namespace editor
