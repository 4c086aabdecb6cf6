/*
 * Hashes an identifier together with its text and keeps such hashes in an open-addressed set.
 * StringHash feeds the lengths and then the bytes through Mix; HashSet starts at the slot Home
 * names and steps on until it meets the hash or a free slot. Since 0 marks a free slot, the hash 0
 * lives in a flag of its own and counts towards the size without taking a slot.
 */
#include "editor/disk_sync/text_hashes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace editor::disk_sync {
namespace {

// The hashes are kept on the disk, so another value here would make recorded strings look changed.
constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ull;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 29);
}

// Eight bytes at a time, read as a little-endian word on every machine.
std::uint64_t Fold(std::uint64_t hash, std::string_view bytes) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    hash = Mix(hash, word);
  }
  // Mixed in even when no bytes are left. Zero padding gives "a" and "a" plus a zero byte the same
  // tail; the lengths that StringHash mixes in first tell them apart.
  std::uint64_t tail = 0;
  for (std::size_t i = 0; at + i < bytes.size(); ++i) {
    tail |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return Mix(hash, tail);
}

// The slot a hash starts probing at: FNV's low bits are weak, so they are mixed.
std::size_t Home(std::uint64_t hash, std::size_t mask) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return static_cast<std::size_t>(hash) & mask;
}

}  // namespace

std::uint64_t StringHash(std::string_view id, std::string_view text) {
  // The lengths first, so that ("ab", "c") and ("a", "bc") differ.
  std::uint64_t hash = Mix(Mix(kSeed, id.size()), text.size());
  hash = Fold(Fold(hash, id), text);
  hash ^= hash >> 33;
  return hash * 0xC4CEB9FE1A85EC53ull;
}

// The slot count is a power of two, which the mask needs, and at least twice the count asked for:
// 100 hashes get 256 slots. It never shrinks.
void HashSet::Reserve(std::size_t count) {
  std::size_t wanted = 16;
  while (wanted < count * 2) wanted *= 2;
  if (wanted <= slots_.size()) return;
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(wanted, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint64_t hash : old) {
    if (hash == 0) continue;
    std::size_t at = Home(hash, mask);
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = hash;
  }
}

void HashSet::Grow() { Reserve(std::max<std::size_t>(size_ + 1, slots_.size())); }

void HashSet::Insert(std::uint64_t hash) {
  if (hash == 0) {
    if (!hasZero_) ++size_;
    hasZero_ = true;
    return;
  }
  // At least half the slots stay free, so a probe always ends: 16 slots take 8 hashes, and the
  // ninth doubles them.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Home(hash, mask);
  while (slots_[at] != 0) {
    if (slots_[at] == hash) return;
    at = (at + 1) & mask;
  }
  slots_[at] = hash;
  ++size_;
}

bool HashSet::Contains(std::uint64_t hash) const {
  if (hash == 0) return hasZero_;
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Home(hash, mask);; at = (at + 1) & mask) {
    if (slots_[at] == hash) return true;
    if (slots_[at] == 0) return false;
  }
}

std::vector<std::uint64_t> HashSet::Sorted() const {
  std::vector<std::uint64_t> out;
  out.reserve(size_);
  if (hasZero_) out.push_back(0);
  for (std::uint64_t hash : slots_) {
    if (hash != 0) out.push_back(hash);
  }
  // Slot order depends on capacity and order of insertion; sorting gives equal sets equal bytes in
  // the record.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace editor::disk_sync
