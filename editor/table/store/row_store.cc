/*
 * Keeps rows' blocks in large slabs, each new block placed after the last one in the current slab,
 * and finds them through an array indexed by row id. Replacing, shrinking or removing a block
 * leaves garbage in its slab; when there is enough of it, the live blocks are copied out of the
 * worst slabs and the memory is kept for reuse or released. A call that makes garbage may
 * therefore move other rows' blocks, so pointers and views into blocks must not be held across it.
 * The running byte totals decide when this happens and must follow every change.
 */
#include "editor/table/store/row_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace editor {
namespace {

// Slabs grow with the store, from 64 KiB to 1 MiB, so that small tables stay small.
constexpr std::size_t kMinSlabBytes = 1 << 16;
constexpr std::size_t kSlabBytes = 1 << 20;
// Garbage below this is never worth a compaction.
constexpr std::size_t kMinGarbage = 1 << 18;
constexpr std::size_t kMostKeptRoom = std::size_t{256} << 20;

}  // namespace

RowStore::RowStore(std::size_t fieldCount) : fieldCount_(fieldCount) {}

// The kept room is moved here because the assignment does not transfer it.
RowStore::RowStore(RowStore&& other) noexcept : room_(std::move(other.room_)) { *this = std::move(other); }

RowStore& RowStore::operator=(RowStore&& other) noexcept {
  if (this != &other) {
    Clear();
    fieldCount_ = other.fieldCount_;
    rows_ = std::move(other.rows_);
    slabOfRow_ = std::move(other.slabOfRow_);
    slabs_ = std::move(other.slabs_);
    freeSlabs_ = std::move(other.freeSlabs_);
    current_ = std::exchange(other.current_, kNoId);
    other.rows_.clear();
    other.slabOfRow_.clear();
    other.slabs_.clear();
    other.freeSlabs_.clear();
    liveCount_ = std::exchange(other.liveCount_, 0);
    // Higher than either store's count, so a count remembered from before the move cannot match: 6
    // here and 9 there give 10.
    changes_ = std::max(changes_, other.changes_) + 1;
    textBytes_ = std::exchange(other.textBytes_, 0);
    liveBlockBytes_ = std::exchange(other.liveBlockBytes_, 0);
    garbageBytes_ = std::exchange(other.garbageBytes_, 0);
    // The room kept stays with this store (a table's store is assigned anew when
    // the table is opened or made empty); the other store's goes with it.
    mostBlockBytes_ = std::max(mostBlockBytes_, other.mostBlockBytes_);
  }
  return *this;
}

RowStore::~RowStore() {
  for (Slab& slab : slabs_) GiveBackSystemRoom(slab.bytes, slab.size);
}

// A freed slab's entry, else a new one; its bytes are the caller's to set.
std::uint32_t RowStore::UnusedSlab() {
  if (freeSlabs_.empty()) {
    slabs_.emplace_back();
    return static_cast<std::uint32_t>(slabs_.size() - 1);
  }
  const std::uint32_t index = freeSlabs_.back();
  freeSlabs_.pop_back();
  return index;
}

char* RowStore::Allocate(std::size_t bytes, RowId row) {
  // What is left at the end of the old slab is abandoned but not counted as garbage. The new slab
  // is sized at a quarter of the live bytes within the slab limits, or at the block if that is
  // larger: 2 MiB live gives 512 KiB.
  if (current_ == kNoId || slabs_[current_].size - slabs_[current_].used < bytes) {
    current_ = UnusedSlab();
    Slab& fresh = slabs_[current_];
    // Kept room far larger than the slab wanted would sit mostly unused.
    const std::size_t wanted = std::max(bytes, std::clamp(liveBlockBytes_ / 4, kMinSlabBytes, kSlabBytes));
    KeptRoom::Room room = SharedRoom()->Take(wanted, std::max(4 * wanted, kSlabBytes));
    fresh.size = room.size;
    fresh.bytes = room.bytes.release();
    fresh.used = fresh.live = 0;
  }
  Slab& slab = slabs_[current_];
  char* block = slab.bytes + slab.used;
  slab.used += bytes;
  slab.live += bytes;
  // Entries are not removed when a row moves or dies, so a slab may list a row that has left it,
  // or list one twice; Evacuate sorts this out.
  slab.rows.push_back(row);
  slabOfRow_[row] = current_;
  liveBlockBytes_ += bytes;
  mostBlockBytes_ = std::max(mostBlockBytes_, liveBlockBytes_);
  return block;
}

char* RowStore::Encode(std::span<const FieldValue> values, RowId row, std::size_t& textBytes) {
  // More values than fields may be given and the rest are ignored; fewer are not allowed.
  const std::span<const FieldValue> own = values.first(fieldCount_);
  char* block = Allocate(row_codec::EncodedSize(own, &textBytes), row);
  row_codec::EncodeAt(block, own);
  return block;
}

void RowStore::EncodeTo(std::string& out, std::span<const FieldValue> values) {
  const std::size_t at = out.size();
  // May move the string's memory, so the values must not point into it.
  out.resize(at + row_codec::EncodedSize(values));
  row_codec::EncodeAt(out.data() + at, values);
}

RowId RowStore::AddEncoded(std::string_view block) {
  ++changes_;
  RowId row = static_cast<RowId>(rows_.size());
  rows_.push_back(nullptr);
  slabOfRow_.push_back(kNoId);
  // Needs the row's slabOfRow_ entry to exist, as it records the slab there.
  char* copy = Allocate(block.size(), row);
  std::memcpy(copy, block.data(), block.size());
  rows_[row] = copy;
  ++liveCount_;
  textBytes_ += TextBytesOf(copy);
  return row;
}

void RowStore::Discard(const char* block, std::uint32_t slab) {
  std::size_t size = BlockSize(block);
  textBytes_ -= TextBytesOf(block);
  liveBlockBytes_ -= size;
  slabs_[slab].live -= size;
  // Comes last: it may compact, which relies on the totals above and may free the slab that holds
  // the block.
  AddGarbage(size);
}

void RowStore::AddGarbage(std::size_t bytes) {
  garbageBytes_ += bytes;
  // With 4 MiB live, compaction starts above 1 MiB of garbage and aims for 512 KiB. The gap
  // between the two shares keeps it from running again at once.
  if (garbageBytes_ > kMinGarbage && garbageBytes_ > liveBlockBytes_ / 4) Compact();
}

const std::shared_ptr<KeptRoom>& RowStore::SharedRoom() {
  if (!room_) room_ = std::make_shared<KeptRoom>(kMostKeptRoom);
  return room_;
}

void RowStore::KeepRoom(Slab& slab) {
  KeptRoom::Room room{SystemRoomPtr(slab.bytes, SystemRoomDeleter{slab.size}), slab.size};
  slab.bytes = nullptr;
  // Room kept never exceeds the most block bytes the store has held at once; beyond that, the
  // slab's memory is released as `room` goes out of scope.
  if (SharedRoom()->Held() + room.size <= mostBlockBytes_) room_->Keep(std::move(room));
}

// Empties the slabs with the most garbage until garbage is down to an eighth of
// the live bytes; each byte of garbage costs a bounded amount of copying.
void RowStore::Compact() {
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < slabs_.size(); ++i) {
    // The current slab is left out because the evacuated blocks are written to it.
    if (slabs_[i].bytes != nullptr && i != current_ && !slabs_[i].adopting) candidates.push_back(i);
  }
  auto garbage = [this](std::uint32_t i) { return slabs_[i].used - slabs_[i].live; };
  std::sort(candidates.begin(), candidates.end(),
            [&](std::uint32_t a, std::uint32_t b) { return garbage(a) > garbage(b); });
  for (std::uint32_t slab : candidates) {
    // The order is by falling garbage, so the first slab without any ends the search.
    if (garbageBytes_ <= liveBlockBytes_ / 8 || garbage(slab) == 0) break;
    Evacuate(slab);
  }
}

void RowStore::Evacuate(std::uint32_t slab) {
  std::vector<RowId> placed = std::move(slabs_[slab].rows);
  const char* begin = slabs_[slab].bytes;
  const char* end = begin + slabs_[slab].used;
  for (RowId row : placed) {
    const char* block = rows_[row];
    // Skips removed rows and those whose block now lies elsewhere, including a row listed twice
    // that was moved at its first entry.
    if (block == nullptr || slabOfRow_[row] != slab || block < begin || block >= end) continue;
    std::size_t size = BlockSize(block);
    char* moved = Allocate(size, row);  // may grow slabs_: no references into it are held
    std::memcpy(moved, block, size);
    rows_[row] = moved;
    liveBlockBytes_ -= size;  // moved, not added
  }
  Slab& emptied = slabs_[slab];
  // The slab's live count was left alone during the moves, so this difference is just its garbage.
  garbageBytes_ -= emptied.used - emptied.live;
  KeepRoom(emptied);
  emptied = Slab();
  freeSlabs_.push_back(slab);
}

RowId RowStore::Add(std::span<const FieldValue> values) {
  ++changes_;
  RowId row = static_cast<RowId>(rows_.size());
  rows_.push_back(nullptr);
  slabOfRow_.push_back(kNoId);
  std::size_t bytes = 0;
  rows_[row] = Encode(values, row, bytes);
  ++liveCount_;
  textBytes_ += bytes;
  return row;
}

void RowStore::Replace(RowId row, std::span<const FieldValue> values) {
  ++changes_;
  const char* old = rows_[row];
  // Read before Encode, which points the row at its new slab.
  std::uint32_t oldSlab = slabOfRow_[row];
  std::size_t bytes = 0;
  rows_[row] = Encode(values, row, bytes);  // before discarding: the values may live in the old block
  textBytes_ += bytes;
  Discard(old, oldSlab);
}

void RowStore::ClearField(RowId row, std::size_t field) {
  ++changes_;
  char* block = rows_[row];
  if (!row_codec::Get(block, fieldCount_, field)) return;
  // The bytes given up stay in the slab as garbage, as a replaced block's would.
  const std::size_t freed = row_codec::SpliceInPlace(block, fieldCount_, field, std::nullopt);
  textBytes_ -= freed;
  liveBlockBytes_ -= freed;
  // The slab's live count falls with the total, or Compact would not see this garbage.
  slabs_[slabOfRow_[row]].live -= freed;
  AddGarbage(freed);
}

void RowStore::SetField(RowId row, std::size_t field, std::string_view value) {
  ++changes_;
  char* block = rows_[row];
  // A value no longer than the present one needs no new block; equal lengths free nothing.
  if (row_codec::FitsInPlace(block, field, value)) {
    const std::size_t freed = row_codec::SpliceInPlace(block, fieldCount_, field, value);
    textBytes_ -= freed;
    liveBlockBytes_ -= freed;
    slabs_[slabOfRow_[row]].live -= freed;
    AddGarbage(freed);
    return;
  }
  const std::optional<std::size_t> size = row_codec::SplicedSize(block, fieldCount_, field, value);
  if (!size) {
    // The block changes form: the general way.
    std::vector<std::string> copies(fieldCount_);
    std::vector<FieldValue> values(fieldCount_);
    for (std::size_t f = 0; f < fieldCount_; ++f) {
      FieldValue current = f == field ? FieldValue(value) : Get(row, f);
      if (current && f != field) current = copies[f].assign(*current);
      values[f] = current;
    }
    Replace(row, values);
    return;
  }
  const std::uint32_t oldSlab = slabOfRow_[row];
  char* fresh = Allocate(*size, row);
  row_codec::SpliceTo(block, fieldCount_, field, value, fresh);
  // The row must point at the new block before Discard, which may compact and move it again.
  rows_[row] = fresh;
  textBytes_ += TextBytesOf(fresh);
  Discard(block, oldSlab);
}

void RowStore::Remove(RowId row) {
  ++changes_;
  if (!IsLive(row)) return;
  const char* old = rows_[row];
  // Cleared before Discard so that a compaction there does not carry the dead block along. The id
  // is not given out again until Clear.
  rows_[row] = nullptr;
  --liveCount_;
  Discard(old, slabOfRow_[row]);
}

void RowStore::Clear() {
  ++changes_;
  for (Slab& slab : slabs_) {
    // mostBlockBytes_ is not reset below, so a store filled again can reuse this room. Entries
    // already emptied have none to give.
    if (slab.bytes != nullptr) KeepRoom(slab);
  }
  slabs_.clear();
  freeSlabs_.clear();
  current_ = kNoId;
  rows_.clear();
  slabOfRow_.clear();
  liveCount_ = 0;
  textBytes_ = 0;
  liveBlockBytes_ = 0;
  garbageBytes_ = 0;
}

}  // namespace editor
