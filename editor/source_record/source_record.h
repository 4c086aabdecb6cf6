// The record of what each translation was made against: for every string of a
// translated language that has a translation, the Original (the source language's
// text, in the stored form the working table holds: UTF-8, the attribute form of
// the resource files) it was translated from, or last reviewed against.
//
// Entries are keyed by (ResFile, ResID) and kept in the order Save writes strings
// (CompareOrderText on the file, then on the identifier), so that the record file
// lists them as the resource files do. A key appears at most once.
//
// Texts either point into bytes the record owns (a loaded file) or are copies the
// record keeps; a Set never moves another entry's text. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor::sources {

struct RecordedSource {
  std::string_view file;    // ResFile, stored form ("vltrcClass")
  std::string_view id;      // ResID
  std::string_view source;  // the Original the translation was made against
};

// True when (a.file, a.id) sorts before (b.file, b.id) in Save's order.
bool KeyLess(const RecordedSource& a, const RecordedSource& b);

class SourceRecord {
 public:
  SourceRecord() = default;
  SourceRecord(SourceRecord&&) noexcept = default;
  SourceRecord& operator=(SourceRecord&&) noexcept = default;
  SourceRecord(const SourceRecord&) = delete;
  SourceRecord& operator=(const SourceRecord&) = delete;

  std::size_t Size() const { return entries_.size() + added_.size(); }
  bool Empty() const { return Size() == 0; }
  // In Save's order (strings added one at a time since are put in their places first).
  std::span<const RecordedSource> Entries() const;
  // Whether strings were added one at a time since Entries() was last asked.
  bool HasAdded() const { return !added_.empty(); }

  // The recorded source of the string; none when the record has no entry for it.
  // Found through a hash of the keys, made when first needed after a change.
  std::optional<std::string_view> Find(std::string_view file, std::string_view id) const;
  // Where the string's entry stands in Entries(), when it is there (not among the
  // strings added one at a time since).
  std::optional<std::size_t> IndexOf(std::string_view file, std::string_view id) const;
  // The entry at `index` of IndexOf, without putting added strings in their places.
  const RecordedSource& EntryAt(std::size_t index) const { return entries_[index]; }
  // Records `source` for the string, replacing what was recorded; O(log entries),
  // a new key included (it joins the others at the next Entries()).
  void Set(std::string_view file, std::string_view id, std::string_view source);
  // Sets every entry of `sources` as Set does (a later one of the same key wins),
  // in O((entries + sources) log) however many are new; `sorted` promises them in
  // Save's order already (a key's entries together), which spares the sort's check.
  void SetMany(std::span<const RecordedSource> sources, bool sorted = false);
  // Drops the string's entry; false when there was none.
  bool Erase(std::string_view file, std::string_view id);
  void Clear();

  // For the file reader: takes `bytes` as the storage that `entries` point into,
  // and the entries, which must be in Save's order without repeated keys.
  void AdoptLoaded(std::unique_ptr<std::string> bytes, std::vector<RecordedSource> entries);
  // Replaces the record with copies of `entries`, which must be in Save's order
  // without repeated keys; their texts are copied in one piece.
  void AssignSorted(std::span<const RecordedSource> entries);
  // Keeps a copy of `text` for as long as the record lives.
  std::string_view Keep(std::string_view text);

 private:
  std::vector<RecordedSource>::iterator LowerBound(std::string_view file, std::string_view id);
  // Puts the strings added one at a time into their places.
  void Fold() const;
  // Copies of the texts of `entries`, kept in one piece, in `into`.
  void KeepAll(std::span<const RecordedSource> entries, std::vector<RecordedSource>& into);
  void Changed() const { slots_.clear(); }

  struct Less {
    bool operator()(const RecordedSource& a, const RecordedSource& b) const { return KeyLess(a, b); }
  };
  mutable std::vector<RecordedSource> entries_;
  mutable std::set<RecordedSource, Less> added_;  // new keys of Set, not yet in entries_
  mutable std::vector<std::uint32_t> slots_;      // the hash of entries_: index + 1, 0 for none; empty: not made
  std::unique_ptr<std::string> loaded_;  // on the heap: moving the record never moves its bytes
  std::deque<std::string> kept_;  // a deque never moves its strings
};

}  // namespace editor::sources
