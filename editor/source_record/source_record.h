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
#include <deque>
#include <memory>
#include <optional>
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

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // In Save's order.
  std::span<const RecordedSource> Entries() const { return entries_; }

  // The recorded source of the string; none when the record has no entry for it.
  std::optional<std::string_view> Find(std::string_view file, std::string_view id) const;
  // Records `source` for the string, replacing what was recorded. O(entries) when
  // the key is new: many new keys at once go through SetMany.
  void Set(std::string_view file, std::string_view id, std::string_view source);
  // Sets every entry of `sources` as Set does (a later one of the same key wins),
  // in O((entries + sources) log) however many are new.
  void SetMany(std::span<const RecordedSource> sources);
  // Drops the string's entry; false when there was none.
  bool Erase(std::string_view file, std::string_view id);
  void Clear();

  // For the file reader: takes `bytes` as the storage that `entries` point into,
  // and the entries, which must be in Save's order without repeated keys.
  void AdoptLoaded(std::unique_ptr<std::string> bytes, std::vector<RecordedSource> entries);
  // Keeps a copy of `text` for as long as the record lives.
  std::string_view Keep(std::string_view text);

 private:
  std::vector<RecordedSource>::iterator LowerBound(std::string_view file, std::string_view id);

  std::vector<RecordedSource> entries_;
  std::unique_ptr<std::string> loaded_;  // on the heap: moving the record never moves its bytes
  std::deque<std::string> kept_;  // a deque never moves its strings
};

}  // namespace editor::sources
