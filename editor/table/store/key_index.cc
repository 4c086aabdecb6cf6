#include "editor/table/store/key_index.h"

#include <algorithm>
#include <cstring>

#include "editor/table/stored_text.h"
#include "platform/parallel_for.h"

namespace editor {
namespace {

// The 128-bit product of a and b, as its low and high halves.
void Multiply(std::uint64_t& a, std::uint64_t& b) {
#ifdef __SIZEOF_INT128__
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  a = static_cast<std::uint64_t>(product);
  b = static_cast<std::uint64_t>(product >> 64);
#else  // from 32-bit halves, where the compiler has no 128-bit integer
  const std::uint64_t low = (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF), cross1 = (a >> 32) * (b & 0xFFFFFFFF),
                      cross2 = (a & 0xFFFFFFFF) * (b >> 32), high = (a >> 32) * (b >> 32);
  const std::uint64_t middle = (low >> 32) + (cross1 & 0xFFFFFFFF) + (cross2 & 0xFFFFFFFF);
  a = (middle << 32) | (low & 0xFFFFFFFF);
  b = high + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32);
#endif
}

// Both halves of the product folded: the high half depends on every bit of a and b,
// so every bit of the result does, the top bits of its low 32 (a key's slot) too.
std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
  Multiply(a, b);
  return a ^ b;
}

std::uint64_t Read64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

std::uint64_t Read32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

constexpr std::uint64_t kOdd0 = 0x2d358dccaa6c78a5ull, kOdd1 = 0x8bb84b93962eacc9ull;

// One multiply per 16 bytes, and two for the last 1-16 (read as two words that may
// overlap, so no byte-by-byte copy): identifiers are 8-40 bytes. `seed` is taken to be
// well mixed (a hash, or a constant).
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  seed ^= n;
  std::uint64_t a = 0, b = 0;
  if (n > 16) {
    std::size_t rest = n;
    for (; rest > 16; rest -= 16, p += 16) seed = Fold(Read64(p) ^ kOdd1, Read64(p + 8) ^ seed);
    a = Read64(p + rest - 16);
    b = Read64(p + rest - 8);
  } else if (n >= 8) {
    a = Read64(p);
    b = Read64(p + n - 8);
  } else if (n >= 4) {
    a = (Read32(p) << 32) | Read32(p + n - 4);
  } else if (n > 0) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
    a = (byte(0) << 56) | (byte(n / 2) << 32) | byte(n - 1);
  }
  a ^= kOdd1;
  b ^= seed;
  Multiply(a, b);
  return Fold(a ^ kOdd0 ^ n, b ^ kOdd1);
}

}  // namespace

std::uint64_t HashKeyFile(std::string_view file) { return HashBytes(file, 0x9E3779B97F4A7C15ull); }

std::uint32_t HashKeyId(std::uint64_t fileHash, std::string_view id) {
  return static_cast<std::uint32_t>(HashBytes(id, fileHash));
}

std::uint32_t HashKey(std::string_view file, std::string_view id) { return HashKeyId(HashKeyFile(file), id); }

KeyIndex::KeyIndex(const RowStore& rows, std::size_t fileField, std::size_t fileWidth, std::size_t idField,
                           std::size_t idWidth)
    : rows_(&rows), fileField_(fileField), fileWidth_(fileWidth), idField_(idField), idWidth_(idWidth) {
  slots_.assign(16, Slot{0, kNoId, kNoId});
  Reserve(rows.LiveCount());
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (rows.IsLive(row)) Add(row);
  }
}

bool KeyIndex::KeyOf(RowId row, Key& key) const {
  FieldValue fileValue = rows_->Get(row, fileField_);
  FieldValue idValue = rows_->Get(row, idField_);
  if (!fileValue || !idValue) return false;
  key.file = *fileValue;
  key.id = *idValue;
  // UTF-8 never takes fewer bytes than the Text of the same characters, so only a
  // value longer than its width in UTF-8 can need a cut.
  if (key.file.size() > fileWidth_) key.file = key.fileCut = AssignedValue(StoredToText(key.file), fileWidth_);
  if (key.id.size() > idWidth_) key.id = key.idCut = AssignedValue(StoredToText(key.id), idWidth_);
  return true;
}

bool KeyIndex::HoldsKey(RowId row, std::string_view file, std::string_view id) const {
  Key key;
  return KeyOf(row, key) && key.id == id && key.file == file;
}

void KeyIndex::Reserve(std::size_t keys) {
  if ((used_ + keys) * 2 > slots_.size()) Grow(used_ + keys);
}

void KeyIndex::Grow(std::size_t keys) {
  std::size_t capacity = slots_.size();
  while (keys * 2 > capacity) capacity *= 2;
  std::vector<Slot, Uninitialized<Slot>> old = std::move(slots_);
  // Millions of slots for an import are emptied on several threads: the first
  // touch of that much fresh memory costs more than anything else done with it.
  slots_ = std::vector<Slot, Uninitialized<Slot>>(capacity);
  const std::size_t pieces = platform::PiecesFor(capacity / 16, 4096, 4);
  platform::ParallelFor(capacity, pieces, [this](std::size_t, std::size_t begin, std::size_t end) {
    std::fill(slots_.begin() + static_cast<std::ptrdiff_t>(begin), slots_.begin() + static_cast<std::ptrdiff_t>(end),
              Slot{0, kNoId, kNoId});
  });
  shift_ = 32;
  for (std::size_t size = capacity; size > 1; size /= 2) --shift_;
  for (const Slot& slot : old) {
    if (slot.head != kNoId) Insert(slot);
  }
}

void KeyIndex::Insert(const Slot& slot) {
  std::size_t mask = slots_.size() - 1;
  std::size_t at = Home(slot.hash);
  while (slots_[at].head != kNoId) at = (at + 1) & mask;
  slots_[at] = slot;
}

KeyIndex::Place KeyIndex::Locate(std::uint32_t hash, std::string_view file, std::string_view id) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t at = Home(hash);
  for (; slots_[at].head != kNoId; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && HoldsKey(slot.head, file, id)) return Place{at, true, slot.head};
  }
  return Place{at, false, 0};
}

void KeyIndex::Link(RowId row, RowId next) {
  // Rows past the end lead nowhere: most keys have one row, and their rows need no entry.
  if (row >= next_.size() && next == kNoId) return;
  if (row >= next_.size()) next_.resize(std::max<std::size_t>(row + 1, next_.size() + next_.size() / 2), kNoId);
  next_[row] = next;
}

KeyIndex::Candidate KeyIndex::CandidateFor(std::uint32_t hash) const {
  std::size_t mask = slots_.size() - 1;
  Candidate candidate;
  for (std::size_t at = Home(hash); slots_[at].head != kNoId; at = (at + 1) & mask) {
    if (slots_[at].hash != hash) continue;
    if (candidate.matches++ == 0) candidate.row = slots_[at].head;
  }
  return candidate;
}

void KeyIndex::AddNew(std::uint32_t hash, RowId row) {
  Insert(Slot{hash, row, row});
  Link(row, kNoId);
  ++used_;
}

void KeyIndex::AddAt(const Place& place, std::uint32_t hash, RowId row) {
  slots_[place.slot] = Slot{hash, row, row};
  Link(row, kNoId);
  ++used_;
}

// Puts `row` into the chain of its key's slot, keeping the chain in row order.
void KeyIndex::Chain(Slot& slot, RowId row) {
  if (row > slot.tail) {
    Link(slot.tail, row);
    Link(row, kNoId);
    slot.tail = row;
  } else if (row < slot.head) {
    Link(row, slot.head);
    slot.head = row;
  } else {
    RowId before = slot.head;
    while (Next(before) < row) before = Next(before);
    if (Next(before) == row || before == row) return;  // indexed already
    Link(row, Next(before));
    Link(before, row);
  }
}

void KeyIndex::Add(RowId row) {
  Key key;
  if (!KeyOf(row, key)) return;
  Reserve(1);
  std::uint32_t hash = HashKey(key.file, key.id);
  Place place = Locate(hash, key.file, key.id);
  if (place.found) {
    Chain(slots_[place.slot], row);
  } else {
    AddAt(place, hash, row);
  }
}

void KeyIndex::Remove(RowId row) {
  Key key;
  if (!KeyOf(row, key)) return;
  Place place = Locate(HashKey(key.file, key.id), key.file, key.id);
  if (!place.found) return;  // not indexed
  Slot& slot = slots_[place.slot];
  if (slot.head == row) {
    if (slot.tail == row) {
      FreeSlot(place.slot);
    } else {
      slot.head = Next(row);
    }
    Link(row, kNoId);
    return;
  }
  RowId before = slot.head;
  while (Next(before) != kNoId && Next(before) != row) before = Next(before);
  if (Next(before) != row) return;  // not indexed
  Link(before, Next(row));
  if (slot.tail == row) slot.tail = before;
  Link(row, kNoId);
}

// Backward-shift deletion: pulls later members of the probe run into the gap.
void KeyIndex::FreeSlot(std::size_t at) {
  std::size_t mask = slots_.size() - 1;
  std::size_t gap = at;
  std::size_t next = (gap + 1) & mask;
  while (slots_[next].head != kNoId) {
    std::size_t home = Home(slots_[next].hash);
    // The entry may move to the gap when its home does not lie in (gap, next].
    bool movable = gap <= next ? (home <= gap || home > next) : (home <= gap && home > next);
    if (movable) {
      slots_[gap] = slots_[next];
      gap = next;
    }
    next = (next + 1) & mask;
  }
  slots_[gap] = Slot{0, kNoId, kNoId};
  --used_;
}

std::optional<RowId> KeyIndex::Find(std::string_view file, std::string_view id,
                                        const std::function<bool(RowId)>& accept) const {
  Place place = Locate(HashKey(file, id), file, id);
  if (!place.found) return std::nullopt;
  for (RowId row = place.row; row != kNoId; row = Next(row)) {
    if (!accept || accept(row)) return row;
  }
  return std::nullopt;
}

}  // namespace editor
