// Hashes of resource strings as the working table stores them, and a compact set of
// them: what a column's texts were when they last matched the language's files.
//
// A string's hash covers its identifier and its text (both in the table's stored
// form, standard UTF-8 cut to the field widths); the file is the set's own. The hash
// is made of the lengths and the bytes read as little-endian words, so it is the
// same in every run and on every machine: sets are kept on the disk.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace editor::disk_sync {

std::uint64_t StringHash(std::string_view id, std::string_view text);

// A set of 64-bit hashes with open addressing: one probe in the common case, a
// tenth of the memory of a node-based set.
class HashSet {
 public:
  void Insert(std::uint64_t hash);
  bool Contains(std::uint64_t hash) const;
  std::size_t Size() const { return size_; }
  // Every member, ascending (the on-disk order).
  std::vector<std::uint64_t> Sorted() const;
  void Reserve(std::size_t count);

 private:
  void Grow();
  std::vector<std::uint64_t> slots_;  // 0 marks a free slot; the hash 0 is held aside
  std::size_t size_ = 0;
  bool hasZero_ = false;
};

}  // namespace editor::disk_sync
