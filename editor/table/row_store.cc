/*
 * Keeps the rows of a table as packed blocks inside large slabs, with rows_ giving each row's
 * block and slabOfRow_ the slab it lies in. New blocks go to the end of the current slab or arrive
 * in whole buffers that are adopted. A change is written over the old block when it fits,
 * otherwise into a new one, and the bytes given up count as garbage. When garbage outgrows its
 * share, Compact moves live blocks out of the worst slabs, so a change to one row can void views
 * read from others.
 */
#include "editor/table/row_store.h"

#include "platform/parallel_for.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace editor {
namespace {

// A block starts with one format byte: 0 for 16-bit lengths, 1 for 32-bit lengths
// (a value of 65535 bytes or more). The all-ones length marks a null value.
constexpr std::uint16_t kNull16 = 0xFFFF;
constexpr std::uint32_t kNull32 = 0xFFFFFFFF;

// Slabs grow with the store, from 64 KiB to 1 MiB, so that small tables stay small.
constexpr std::size_t kMinSlabBytes = 1 << 16;
constexpr std::size_t kSlabBytes = 1 << 20;
// Garbage below this is never worth a compaction.
constexpr std::size_t kMinGarbage = 1 << 18;

// Freed slabs kept for reuse, the latest first (its pages are the likeliest to be
// cached still). Never taken apart: stores may be let go of until the very end.
class SpareRoom {
 public:
  static SpareRoom& Shared() {
    static SpareRoom& room = *new SpareRoom;
    return room;
  }

  // A kept buffer of at least `bytes`, or nothing.
  RowStore::Room Take(std::size_t bytes, std::size_t most) {
    const std::lock_guard lock(mutex_);
    for (std::size_t k = kept_.size(); k-- > 0;) {
      if (kept_[k].size < bytes || kept_[k].size > most) continue;
      RowStore::Room room = std::move(kept_[k]);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(k));
      held_ -= room.size;
      return room;
    }
    return {};
  }
  // Keeps `bytes` when there is room for it, else frees it.
  void Keep(char* bytes, std::size_t size) {
    std::unique_ptr<char[]> owned(bytes);
    if (size < kMinSlabBytes) return;
    const std::lock_guard lock(mutex_);
    if (held_ + size > kMostKept) return;
    held_ += size;
    kept_.push_back(RowStore::Room{std::move(owned), size});
  }

 private:
  static constexpr std::size_t kMostKept = std::size_t{256} << 20;
  std::mutex mutex_;
  std::vector<RowStore::Room> kept_;
  std::size_t held_ = 0;
};

// Null comes back as kNull32 from either form, so callers need one test only. Lengths are read
// with memcpy because they start at offset 1, where they need not be aligned.
std::uint32_t LengthAt(const char* block, std::size_t field) {
  if (block[0] == 0) {
    std::uint16_t length;
    std::memcpy(&length, block + 1 + 2 * field, 2);
    return length == kNull16 ? kNull32 : length;
  }
  std::uint32_t length;
  std::memcpy(&length, block + 1 + 4 * field, 4);
  return length;
}

// The bytes of the block for `values`, and whether its lengths take 32 bits.
std::size_t BlockBytes(std::span<const FieldValue> values, bool& wide, std::size_t& textBytes) {
  wide = false;
  textBytes = 0;
  for (const FieldValue& value : values) {
    if (!value) continue;
    textBytes += value->size();
    // A length of 65535 would read as null in 16 bits, so it already takes the wide form; 65534 is
    // the longest narrow value.
    if (value->size() >= kNull16) wide = true;
    if (value->size() >= kNull32) throw std::length_error("A field value is too long");
  }
  return 1 + values.size() * (wide ? 4 : 2) + textBytes;
}

// Needs as many bytes at `block` as BlockBytes gave for the same values. Texts follow the lengths
// in field order without separators; null and empty both take no text bytes and differ in their
// length entry alone.
void WriteBlock(char* block, std::span<const FieldValue> values, bool wide) {
  block[0] = wide ? 1 : 0;
  char* out = block + 1 + values.size() * (wide ? 4 : 2);
  for (std::size_t f = 0; f < values.size(); ++f) {
    const FieldValue& value = values[f];
    if (wide) {
      std::uint32_t length = value ? static_cast<std::uint32_t>(value->size()) : kNull32;
      std::memcpy(block + 1 + 4 * f, &length, 4);
    } else {
      std::uint16_t length = value ? static_cast<std::uint16_t>(value->size()) : kNull16;
      std::memcpy(block + 1 + 2 * f, &length, 2);
    }
    if (value && !value->empty()) {
      std::memcpy(out, value->data(), value->size());
      out += value->size();
    }
  }
}

}  // namespace

RowStore::RowStore(RowStore&& other) noexcept { *this = std::move(other); }

RowStore& RowStore::operator=(RowStore&& other) noexcept {
  if (this != &other) {
    Clear();
    fieldCount_ = other.fieldCount_;
    rows_ = std::move(other.rows_);
    slabOfRow_ = std::move(other.slabOfRow_);
    slabs_ = std::move(other.slabs_);
    freeSlabs_ = std::move(other.freeSlabs_);
    current_ = std::exchange(other.current_, kNoSlab);
    other.rows_.clear();
    other.slabOfRow_.clear();
    other.slabs_.clear();
    other.freeSlabs_.clear();
    liveCount_ = std::exchange(other.liveCount_, 0);
    // Above both counts, so that a count noted from either store before the move differs from this
    // one: 5 and 9 give 10.
    changes_ = std::max(changes_, other.changes_) + 1;
    textBytes_ = std::exchange(other.textBytes_, 0);
    liveBlockBytes_ = std::exchange(other.liveBlockBytes_, 0);
    garbageBytes_ = std::exchange(other.garbageBytes_, 0);
  }
  return *this;
}

RowStore::~RowStore() { Clear(); }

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

// Cuts a block off the end of the current slab and counts it as live. The row must have its
// slabOfRow_ entry already; that entry is overwritten, so a caller replacing a block reads the old
// slab first, and setting rows_ is left to the caller.
char* RowStore::Allocate(std::size_t bytes, RowId row) {
  if (current_ == kNoSlab || slabs_[current_].size - slabs_[current_].used < bytes) {
    current_ = UnusedSlab();
    Slab& fresh = slabs_[current_];
    // Kept room far larger than the slab wanted would sit mostly unused.
    const std::size_t wanted = std::max(bytes, std::clamp(liveBlockBytes_ / 4, kMinSlabBytes, kSlabBytes));
    // With 800 KiB live, 200 KiB are wanted and a kept buffer of up to 1 MiB will do; a block of 3
    // MiB gets a slab of at least that size.
    Room room = TakeRoom(wanted, std::max(4 * wanted, kSlabBytes));
    fresh.size = room.size;
    fresh.bytes = room.bytes.release();
    fresh.used = fresh.live = 0;
  }
  Slab& slab = slabs_[current_];
  char* block = slab.bytes + slab.used;
  slab.used += bytes;
  slab.live += bytes;
  // A row is listed again each time it gets a block here, and its entries stay when it leaves;
  // Evacuate sorts the stale ones out.
  slab.rows.push_back(row);
  slabOfRow_[row] = current_;
  liveBlockBytes_ += bytes;
  return block;
}

char* RowStore::Encode(std::span<const FieldValue> values, RowId row, std::size_t& textBytes) {
  bool wide = false;
  std::size_t size = BlockBytes(values.first(fieldCount_), wide, textBytes);
  char* block = Allocate(size, row);
  WriteBlock(block, values.first(fieldCount_), wide);
  return block;
}

// The field count comes from `values` here, while AddEncoded and AddAdopted read a block by the
// store's fieldCount_; the two must agree.
void RowStore::EncodeTo(std::string& out, std::span<const FieldValue> values) {
  bool wide = false;
  std::size_t textBytes = 0;
  std::size_t size = BlockBytes(values, wide, textBytes);
  std::size_t at = out.size();
  out.resize(at + size);
  WriteBlock(out.data() + at, values, wide);
}

std::size_t RowStore::EncodedSize(std::span<const FieldValue> values) {
  bool wide = false;
  std::size_t textBytes = 0;
  return BlockBytes(values, wide, textBytes);
}

void RowStore::EncodeAt(char* out, std::span<const FieldValue> values) {
  bool wide = false;
  std::size_t textBytes = 0;
  BlockBytes(values, wide, textBytes);
  WriteBlock(out, values, wide);
}

// `block` must be exactly one encoded block: its size is counted as live now, and Discard later
// takes off the size worked out from its lengths.
RowId RowStore::AddEncoded(std::string_view block) {
  ++changes_;
  RowId row = static_cast<RowId>(rows_.size());
  rows_.push_back(nullptr);
  slabOfRow_.push_back(kNoSlab);
  char* copy = Allocate(block.size(), row);
  std::memcpy(copy, block.data(), block.size());
  rows_[row] = copy;
  ++liveCount_;
  textBytes_ += TextBytesOf(copy);
  return row;
}

RowStore::Room RowStore::TakeRoom(std::size_t bytes, std::size_t most) {
  Room room = SpareRoom::Shared().Take(bytes, most);
  if (room.bytes == nullptr) room = Room{std::make_unique_for_overwrite<char[]>(bytes), bytes};
  return room;
}

std::uint32_t RowStore::AdoptBlocks(std::unique_ptr<char[]> bytes, std::size_t size) {
  return AdoptBlocks(std::move(bytes), size, size);
}

// Takes over a buffer of blocks; rows are then added with AddAdopted or AddAdoptedRun, or swapped
// in by AdoptReplacements, and EndAdopted closes it. Until then `adopting` keeps Compact away,
// since with few rows placed the slab would look like mostly garbage.
std::uint32_t RowStore::AdoptBlocks(std::unique_ptr<char[]> bytes, std::size_t size, std::size_t used) {
  const std::uint32_t index = UnusedSlab();
  Slab& slab = slabs_[index];
  slab.bytes = bytes.release();
  slab.size = size;
  slab.used = used;
  slab.live = 0;
  slab.adopting = true;
  return index;
}

RowId RowStore::AddAdopted(std::uint32_t slab, std::size_t offset) {
  ++changes_;
  RowId row = static_cast<RowId>(rows_.size());
  char* block = slabs_[slab].bytes + offset;
  const std::size_t text = TextBytesOf(block);
  const std::size_t size = HeaderBytes(block) + text;
  rows_.push_back(block);
  slabOfRow_.push_back(slab);
  slabs_[slab].live += size;
  slabs_[slab].rows.push_back(row);
  liveBlockBytes_ += size;
  ++liveCount_;
  textBytes_ += text;
  return row;
}

// Adds many adopted blocks at once under consecutive ids: with 10 ids in use, three offsets become
// rows 10, 11 and 12. The byte totals are taken as given, so they must equal what AddAdopted would
// have summed, or later subtractions from the counts go wrong.
RowId RowStore::AddAdoptedRun(std::uint32_t slab, std::span<const std::size_t> offsets, std::size_t blockBytes,
                              std::size_t textBytes) {
  ++changes_;
  const RowId first = static_cast<RowId>(rows_.size());
  const std::size_t count = offsets.size();
  char* const base = slabs_[slab].bytes;
  rows_.resize(first + count);
  for (std::size_t k = 0; k < count; ++k) rows_[first + k] = base + offsets[k];
  slabOfRow_.resize(first + count, slab);
  std::vector<RowId>& placed = slabs_[slab].rows;
  placed.resize(placed.size() + count);
  std::iota(placed.end() - static_cast<std::ptrdiff_t>(count), placed.end(), first);
  slabs_[slab].live += blockBytes;
  liveBlockBytes_ += blockBytes;
  liveCount_ += count;
  textBytes_ += textBytes;
  return first;
}

// Sizes the new block for a value that outgrows its place. Nothing is returned when the value fits
// over the old one or needs the other length form; SetField handles both. The row must be live,
// and the slab and offset are still to be filled in.
std::optional<RowStore::Replacement> RowStore::PlanReplacement(RowId row, std::size_t field,
                                                               std::string_view value) const {
  const char* block = rows_[row];
  const std::uint32_t held = LengthAt(block, field);
  if (held != kNull32 && value.size() <= held) return std::nullopt;  // in place
  if (value.size() >= (block[0] != 0 ? kNull32 : kNull16)) return std::nullopt;  // another form
  Replacement replacement;
  replacement.row = row;
  replacement.oldSize = BlockSize(block);
  // A 20-byte block whose field grows from 3 to 5 bytes needs 20 - 3 + 5 = 22.
  replacement.size = replacement.oldSize - (held == kNull32 ? 0 : held) + value.size();
  return replacement;
}

void RowStore::EncodeReplaced(RowId row, std::size_t field, std::string_view value, char* out) const {
  const char* block = rows_[row];
  const bool wide = block[0] != 0;
  const std::size_t head = HeaderBytes(block);
  std::size_t offset = head, total = head;
  for (std::size_t f = 0; f < fieldCount_; ++f) {
    const std::uint32_t length = LengthAt(block, f);
    if (length == kNull32) continue;
    if (f < field) offset += length;
    total += length;
  }
  const std::uint32_t oldLength = LengthAt(block, field);
  const std::size_t held = oldLength == kNull32 ? 0 : oldLength;
  std::memcpy(out, block, offset);
  if (!value.empty()) std::memcpy(out + offset, value.data(), value.size());
  std::memcpy(out + offset + value.size(), block + offset + held, total - offset - held);
  if (wide) {
    const std::uint32_t length = static_cast<std::uint32_t>(value.size());
    std::memcpy(out + 1 + 4 * field, &length, 4);
  } else {
    const std::uint16_t length = static_cast<std::uint16_t>(value.size());
    std::memcpy(out + 1 + 2 * field, &length, 2);
  }
}

// A row may stand in the parts only once, since threads write its entries without a lock and its
// old block is taken off the counts each time. The slabs must be adopted beforehand, as the counts
// are laid out by slabs_.
void RowStore::AdoptReplacements(std::span<const std::vector<Replacement>> parts) {
  ++changes_;
  // Each part swaps its own rows' blocks and counts what its slabs gain and lose;
  // the counts are summed after, and garbage is looked at once, at the end. A new
  // block's values are its old one's but one, so text and block bytes change alike.
  struct Counts {
    std::vector<std::int64_t> live;  // by slab
    std::vector<std::pair<std::uint32_t, RowId>> placed;
    std::size_t newBytes = 0, oldBytes = 0;
  };
  std::vector<Counts> counts(parts.size());
  platform::ParallelFor(parts.size(), parts.size(), [&](std::size_t part, std::size_t, std::size_t) {
    Counts& c = counts[part];
    c.live.assign(slabs_.size(), 0);
    c.placed.reserve(parts[part].size());
    for (const Replacement& r : parts[part]) {
      c.live[slabOfRow_[r.row]] -= static_cast<std::int64_t>(r.oldSize);
      c.live[r.slab] += static_cast<std::int64_t>(r.size);
      c.placed.emplace_back(r.slab, r.row);
      rows_[r.row] = slabs_[r.slab].bytes + r.offset;
      slabOfRow_[r.row] = r.slab;
      c.newBytes += r.size;
      c.oldBytes += r.oldSize;
    }
  });
  for (const Counts& c : counts) {
    for (std::size_t slab = 0; slab < c.live.size(); ++slab) {
      slabs_[slab].live = static_cast<std::size_t>(static_cast<std::int64_t>(slabs_[slab].live) + c.live[slab]);
    }
    for (const auto& [slab, row] : c.placed) slabs_[slab].rows.push_back(row);
    liveBlockBytes_ = liveBlockBytes_ + c.newBytes - c.oldBytes;
    textBytes_ = textBytes_ + c.newBytes - c.oldBytes;
    garbageBytes_ += c.oldBytes;
  }
  // With 4 MiB live, compaction starts above 1 MiB of garbage; with 400 KiB live, a quarter is 100
  // KiB but the floor of 256 KiB holds.
  if (garbageBytes_ > kMinGarbage && garbageBytes_ > liveBlockBytes_ / 4) Compact();
}

// Bytes of the buffer that no row took up become garbage only now: 1000 used and 900 live add 100.
void RowStore::EndAdopted(std::uint32_t slab) {
  slabs_[slab].adopting = false;
  garbageBytes_ += slabs_[slab].used - slabs_[slab].live;
  if (garbageBytes_ > kMinGarbage && garbageBytes_ > liveBlockBytes_ / 4) Compact();
}

std::size_t RowStore::TextBytesOf(const char* block) const {
  std::size_t bytes = 0;
  for (std::size_t f = 0; f < fieldCount_; ++f) {
    std::uint32_t length = LengthAt(block, f);
    if (length != kNull32) bytes += length;
  }
  return bytes;
}

std::size_t RowStore::BlockSize(const char* block) const {
  return HeaderBytes(block) + TextBytesOf(block);
}

// Call it only after rows_ has let go of `block`: the compaction it may start would otherwise
// carry the old block along as live. The slab is passed in because slabOfRow_ may already name the
// new one.
void RowStore::Discard(const char* block, std::uint32_t slab) {
  std::size_t size = BlockSize(block);
  textBytes_ -= TextBytesOf(block);
  liveBlockBytes_ -= size;
  slabs_[slab].live -= size;
  garbageBytes_ += size;
  if (garbageBytes_ > kMinGarbage && garbageBytes_ > liveBlockBytes_ / 4) Compact();
}

// Empties the slabs with the most garbage until garbage is down to an eighth of
// the live bytes; each byte of garbage costs a bounded amount of copying.
void RowStore::Compact() {
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < slabs_.size(); ++i) {
    if (slabs_[i].bytes != nullptr && i != current_ && !slabs_[i].adopting) candidates.push_back(i);
  }
  auto garbage = [this](std::uint32_t i) { return slabs_[i].used - slabs_[i].live; };
  std::sort(candidates.begin(), candidates.end(),
            [&](std::uint32_t a, std::uint32_t b) { return garbage(a) > garbage(b); });
  for (std::uint32_t slab : candidates) {
    // Stopping at an eighth, well below the quarter that starts it, leaves room before the next
    // run. The slabs are sorted, so once one has no garbage the rest have none.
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
    // Skips rows since removed or moved elsewhere. A row listed twice is moved at its first entry,
    // after which slabOfRow_ names another slab and the second is passed over.
    if (block == nullptr || slabOfRow_[row] != slab || block < begin || block >= end) continue;
    std::size_t size = BlockSize(block);
    char* moved = Allocate(size, row);  // may grow slabs_: no references into it are held
    std::memcpy(moved, block, size);
    rows_[row] = moved;
    liveBlockBytes_ -= size;  // moved, not added
  }
  Slab& emptied = slabs_[slab];
  // The moved blocks were not taken off this slab's `live`, so used minus live is still its
  // garbage alone.
  garbageBytes_ -= emptied.used - emptied.live;
  SpareRoom::Shared().Keep(emptied.bytes, emptied.size);
  emptied = Slab();
  freeSlabs_.push_back(slab);
}

// A removed row keeps its null entry, so its id is not given out again before Clear. The entries
// are pushed first because Allocate writes slabOfRow_.
RowId RowStore::Add(std::span<const FieldValue> values) {
  ++changes_;
  RowId row = static_cast<RowId>(rows_.size());
  rows_.push_back(nullptr);
  slabOfRow_.push_back(kNoSlab);
  std::size_t bytes = 0;
  rows_[row] = Encode(values, row, bytes);
  ++liveCount_;
  textBytes_ += bytes;
  return row;
}

void RowStore::Replace(RowId row, std::span<const FieldValue> values) {
  ++changes_;
  const char* old = rows_[row];
  std::uint32_t oldSlab = slabOfRow_[row];
  std::size_t bytes = 0;
  rows_[row] = Encode(values, row, bytes);  // before discarding: the values may live in the old block
  textBytes_ += bytes;
  Discard(old, oldSlab);
}

// Turns the field to null in place by pulling the later values forward; the block keeps its form
// even when no long value is left.
void RowStore::ClearField(RowId row, std::size_t field) {
  ++changes_;
  char* block = rows_[row];
  const std::uint32_t length = LengthAt(block, field);
  if (length == kNull32) return;
  const bool wide = block[0] != 0;
  std::size_t offset = 1 + fieldCount_ * (wide ? 4 : 2);
  for (std::size_t f = 0; f < field; ++f) {
    std::uint32_t other = LengthAt(block, f);
    if (other != kNull32) offset += other;
  }
  // In a narrow block of "ab", "cde" and "f", clearing the second gives offset 9, length 3 and 13
  // - 9 - 3 = 1 byte to move.
  const std::size_t after = BlockSize(block) - offset - length;
  std::memmove(block + offset, block + offset + length, after);
  if (wide) {
    std::memcpy(block + 1 + 4 * field, &kNull32, 4);
  } else {
    std::memcpy(block + 1 + 2 * field, &kNull16, 2);
  }
  // The bytes given up stay in the slab as garbage, as a replaced block's would.
  textBytes_ -= length;
  liveBlockBytes_ -= length;
  slabs_[slabOfRow_[row]].live -= length;
  garbageBytes_ += length;
  if (garbageBytes_ > kMinGarbage && garbageBytes_ > liveBlockBytes_ / 4) Compact();
}

// Goes one of three ways: through Replace when the block's form cannot hold the value, over the
// old text when the new is no longer than that, else into a new block. The row must be live.
void RowStore::SetField(RowId row, std::size_t field, std::string_view value) {
  ++changes_;
  char* block = rows_[row];
  const bool wide = block[0] != 0;
  const std::size_t head = 1 + fieldCount_ * (wide ? 4 : 2);
  std::size_t offset = head, total = head;
  for (std::size_t f = 0; f < fieldCount_; ++f) {
    std::uint32_t length = LengthAt(block, f);
    if (length == kNull32) continue;
    if (f < field) offset += length;
    total += length;
  }
  const std::uint32_t oldLength = LengthAt(block, field);
  const std::size_t held = oldLength == kNull32 ? 0 : oldLength;
  if (value.size() >= (wide ? kNull32 : kNull16)) {
    // The block changes form: the general way.
    std::vector<std::string> copies(fieldCount_);
    std::vector<FieldValue> values(fieldCount_);
    for (std::size_t f = 0; f < fieldCount_; ++f) {
      FieldValue current = f == field ? FieldValue(value) : Get(row, f);
      // Views into `copies` hold because it has its full size from the start and its strings do
      // not move.
      if (current && f != field) current = copies[f].assign(*current);
      values[f] = current;
    }
    Replace(row, values);
    return;
  }
  auto setLength = [wide](char* at, std::size_t f, std::size_t length) {
    if (wide) {
      std::uint32_t l = static_cast<std::uint32_t>(length);
      std::memcpy(at + 1 + 4 * f, &l, 4);
    } else {
      std::uint16_t l = static_cast<std::uint16_t>(length);
      std::memcpy(at + 1 + 2 * f, &l, 2);
    }
  };
  const std::size_t after = total - offset - held;
  if (oldLength != kNull32 && value.size() <= held) {
    // The tail moves first, and as the new text is no longer than the old it cannot run into it.
    // Setting "hi" over "hello" frees 3 bytes. On this path `value` must not point into the block.
    std::memmove(block + offset + value.size(), block + offset + held, after);
    if (!value.empty()) std::memcpy(block + offset, value.data(), value.size());
    setLength(block, field, value.size());
    const std::size_t freed = held - value.size();
    textBytes_ -= freed;
    liveBlockBytes_ -= freed;
    slabs_[slabOfRow_[row]].live -= freed;
    garbageBytes_ += freed;
    if (garbageBytes_ > kMinGarbage && garbageBytes_ > liveBlockBytes_ / 4) Compact();
    return;
  }
  const std::uint32_t oldSlab = slabOfRow_[row];
  char* fresh = Allocate(total - held + value.size(), row);
  std::memcpy(fresh, block, offset);
  if (!value.empty()) std::memcpy(fresh + offset, value.data(), value.size());
  std::memcpy(fresh + offset + value.size(), block + offset + held, after);
  setLength(fresh, field, value.size());
  rows_[row] = fresh;
  textBytes_ += TextBytesOf(fresh);
  Discard(block, oldSlab);
}

void RowStore::Remove(RowId row) {
  ++changes_;
  if (!IsLive(row)) return;
  const char* old = rows_[row];
  rows_[row] = nullptr;
  --liveCount_;
  Discard(old, slabOfRow_[row]);
}

// The change count goes up rather than back to 0, so counts noted earlier do not match again; ids
// start from 0 anew.
void RowStore::Clear() {
  ++changes_;
  for (Slab& slab : slabs_) {
    if (slab.bytes != nullptr) SpareRoom::Shared().Keep(slab.bytes, slab.size);
  }
  slabs_.clear();
  freeSlabs_.clear();
  current_ = kNoSlab;
  rows_.clear();
  slabOfRow_.clear();
  liveCount_ = 0;
  textBytes_ = 0;
  liveBlockBytes_ = 0;
  garbageBytes_ = 0;
}

// The row must be live. No offsets are stored, so the lengths before the field are summed: in a
// narrow block of "ab", "cde" and "f" the third text starts at 7 + 2 + 3 = 12.
FieldValue RowStore::Get(RowId row, std::size_t field) const {
  const char* block = rows_[row];
  bool wide = block[0] != 0;
  std::size_t offset = 1 + fieldCount_ * (wide ? 4 : 2);
  for (std::size_t f = 0; f < field; ++f) {
    std::uint32_t length = LengthAt(block, f);
    if (length != kNull32) offset += length;
  }
  std::uint32_t length = LengthAt(block, field);
  if (length == kNull32) return std::nullopt;
  return std::string_view(block + offset, length);
}

// One pass keeps a running offset, where Get for each field would sum the lengths anew. Entries of
// `values` past fieldCount_ are left as they were.
void RowStore::GetAll(RowId row, std::span<FieldValue> values) const {
  const char* block = rows_[row];
  bool wide = block[0] != 0;
  std::size_t offset = 1 + fieldCount_ * (wide ? 4 : 2);
  for (std::size_t f = 0; f < fieldCount_ && f < values.size(); ++f) {
    std::uint32_t length = LengthAt(block, f);
    if (length == kNull32) {
      values[f] = std::nullopt;
    } else {
      values[f] = std::string_view(block + offset, length);
      offset += length;
    }
  }
}

}  // namespace editor
