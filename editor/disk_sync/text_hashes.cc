#include "editor/disk_sync/text_hashes.h"

#include <algorithm>

namespace editor::disk_sync {
namespace {

constexpr std::uint64_t kOffset = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

std::uint64_t Fold(std::uint64_t hash, std::string_view bytes) {
  for (unsigned char byte : bytes) hash = (hash ^ byte) * kPrime;
  return hash;
}

std::uint64_t FoldLength(std::uint64_t hash, std::size_t length) {
  for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((length >> shift) & 0xFF)) * kPrime;
  return hash;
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
  // The identifier's length first, so that ("ab", "c") and ("a", "bc") differ.
  return Fold(Fold(FoldLength(kOffset, id.size()), id), text);
}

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
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace editor::disk_sync
