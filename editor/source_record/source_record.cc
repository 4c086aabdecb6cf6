/*
 * Keeps the recorded source texts by (file, id) as views into storage the record owns, in a sorted
 * vector plus a small sorted set of new keys. Set puts a new key in the set, and reads look in the
 * vector first, then the set. Entries and SetMany fold the set into the vector before they go on.
 * No key is ever in both, which lets the fold be a plain merge. The hash over the vector is
 * dropped whenever positions in it change and made again by the next IndexOf that needs it.
 */
#include "editor/source_record/source_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "editor/table/parallel_stretches.h"
#include "editor/table/row_order.h"

namespace editor::sources {
namespace {

std::uint64_t HashOfKey(std::string_view file, std::string_view id) {
  const std::hash<std::string_view> hash;
  const std::uint64_t h = hash(file) * 0x9E3779B97F4A7C15ull ^ hash(id);
  // The slot is taken from the low bits alone, so the high bits are mixed into them.
  return h ^ (h >> 29);
}

// Below this many entries a binary search costs less than a hash to make.
constexpr std::size_t kHashFrom = 64;

}  // namespace

bool KeyLess(const RecordedSource& a, const RecordedSource& b) {
  // A file name kept once for many entries is the same text: no need to compare it.
  if (a.file.data() != b.file.data() || a.file.size() != b.file.size()) {
    if (const int byFile = CompareOrderText(a.file, b.file)) return byFile < 0;
  }
  return CompareOrderText(a.id, b.id) < 0;
}

std::vector<RecordedSource>::iterator SourceRecord::LowerBound(std::string_view file, std::string_view id) {
  return std::lower_bound(entries_.begin(), entries_.end(), RecordedSource{file, id, {}}, KeyLess);
}

std::optional<std::size_t> SourceRecord::IndexOf(std::string_view file, std::string_view id) const {
  // Short records return here without touching the hash; lower_bound gives only the first entry
  // not before the key, so equality is still checked.
  if (entries_.size() < kHashFrom) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), RecordedSource{file, id, {}}, KeyLess);
    if (at == entries_.end() || at->file != file || at->id != id) return std::nullopt;
    return static_cast<std::size_t>(at - entries_.begin());
  }
  if (slots_.empty()) {
    // A power of two at least twice the entries, so a mask can replace a division and at least
    // half the slots stay empty: 100 entries get 256 slots. The probes below end only at an empty
    // slot or a match.
    std::size_t size = 1;
    while (size < entries_.size() * 2) size <<= 1;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t slot = HashOfKey(entries_[i].file, entries_[i].id) & (size - 1);
      while (slots_[slot] != 0) slot = (slot + 1) & (size - 1);
      // Stored as index + 1 because 0 marks an empty slot; lookups subtract the 1 again.
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOfKey(file, id) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const RecordedSource& entry = entries_[slots_[slot] - 1];
    if (entry.id == id && entry.file == file) return slots_[slot] - 1;
  }
  return std::nullopt;
}

std::optional<std::string_view> SourceRecord::Find(std::string_view file, std::string_view id) const {
  if (const std::optional<std::size_t> index = IndexOf(file, id)) return entries_[*index].source;
  if (added_.empty()) return std::nullopt;
  const auto added = added_.find(RecordedSource{file, id, {}});
  if (added != added_.end()) return added->source;
  return std::nullopt;
}

std::span<const RecordedSource> SourceRecord::Entries() const {
  Fold();
  return entries_;
}

// Const, yet it replaces the vector behind Entries(): spans and indexes taken before are invalid
// afterwards. Only views move, so the texts they point to stay where they are.
void SourceRecord::Fold() const {
  if (added_.empty()) return;
  std::vector<RecordedSource> merged;
  merged.reserve(entries_.size() + added_.size());
  std::merge(entries_.begin(), entries_.end(), added_.begin(), added_.end(), std::back_inserter(merged), KeyLess);
  entries_ = std::move(merged);
  added_.clear();
  Changed();
}

void SourceRecord::KeepAll(std::span<const RecordedSource> entries, std::vector<RecordedSource>& into) {
  // Entries of one file come together: its name is kept once for all of them (once
  // more at the start of each stretch). Stretches of entries are copied on several
  // threads, each into its own part of the storage.
  const std::size_t pieces = StretchesFor(entries.size());
  // A stretch's first entry always copies its file name, even if the previous stretch has the same
  // one, so no thread needs a view made by another. Both passes must use this same test, or the
  // bytes counted and copied would differ.
  auto newFile = [&](std::size_t i, std::size_t begin) { return i == begin || entries[i].file != entries[i - 1].file; };
  std::vector<std::size_t> from(pieces + 1, 0);
  ForStretches(entries.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    std::size_t bytes = 0;
    for (std::size_t i = begin; i < end; ++i) {
      bytes += (newFile(i, begin) ? entries[i].file.size() : 0) + entries[i].id.size() + entries[i].source.size();
    }
    from[piece + 1] = bytes;
  });
  // Sizes become start offsets: pieces of 10, 20 and 5 bytes give 0, 10, 30, 35, the last being
  // the total.
  for (std::size_t piece = 0; piece < pieces; ++piece) from[piece + 1] += from[piece];
  std::string& storage = kept_.emplace_back();  // filled in place: never moved
  storage.resize(from[pieces]);
  const std::size_t first = into.size();
  into.resize(first + entries.size());
  ForStretches(entries.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    char* const base = storage.data();
    std::size_t at = from[piece];
    auto copy = [&](std::string_view text) {
      // memcpy must not be given a null pointer, which an empty view may hold, even for zero
      // bytes.
      if (!text.empty()) std::memcpy(base + at, text.data(), text.size());
      const std::string_view kept(base + at, text.size());
      at += text.size();
      return kept;
    };
    std::string_view file;
    for (std::size_t i = begin; i < end; ++i) {
      if (newFile(i, begin)) file = copy(entries[i].file);
      const std::string_view id = copy(entries[i].id);
      into[first + i] = {file, id, copy(entries[i].source)};
    }
  });
}

void SourceRecord::AssignSorted(std::span<const RecordedSource> entries) {
  std::vector<RecordedSource> copies;
  // Copied before entries_ is replaced, so `entries` may be this record's own. The earlier texts
  // stay in storage until Clear or the record's end.
  KeepAll(entries, copies);
  entries_ = std::move(copies);
  added_.clear();
  Changed();
}

std::string_view SourceRecord::Keep(std::string_view text) {
  if (text.empty()) return {};
  return kept_.emplace_back(text);
}

void SourceRecord::Set(std::string_view file, std::string_view id, std::string_view source) {
  const auto at = LowerBound(file, id);
  if (at != entries_.end() && at->file == file && at->id == id) {
    // The key and its position stay, so the hash remains valid. An unchanged text is not kept
    // again, since every Keep adds to the storage.
    if (at->source != source) at->source = Keep(source);
    return;
  }
  const auto added = added_.find(RecordedSource{file, id, {}});
  if (added != added_.end()) {
    // The key orders the set; the text may change in place.
    if (added->source != source) const_cast<RecordedSource&>(*added).source = Keep(source);
    return;
  }
  // A new key leaves entries_ alone, so neither the later entries nor the hash pay for each
  // insertion.
  added_.insert(RecordedSource{Keep(file), Keep(id), Keep(source)});
}

void SourceRecord::SetMany(std::span<const RecordedSource> sources, bool sorted) {
  if (sources.empty()) return;
  // Folded first, so the merge below has only entries_ to compare with and no key can remain in
  // added_ as well.
  Fold();
  std::vector<RecordedSource> added;
  KeepAll(sources, added);
  // Later entries of a key win: a stable sort keeps them last among their equals.
  if (!sorted && !std::is_sorted(added.begin(), added.end(), KeyLess)) {
    std::stable_sort(added.begin(), added.end(), KeyLess);
  }
  if (entries_.empty()) {
    // Nothing to merge with (a language without a record yet): the copies are the
    // entries, unless a key comes twice (looked for on several threads).
    const std::size_t pairs = added.size() - 1;
    // One byte per stretch, not vector<bool>, whose packed bits would be shared between threads.
    // Pair i is entries i and i + 1, so neighbours across a stretch boundary are compared too.
    std::vector<std::uint8_t> repeated(StretchesFor(pairs), 0);
    ForStretches(pairs, repeated.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end && !repeated[piece]; ++i) {
        if (added[i].file == added[i + 1].file && added[i].id == added[i + 1].id) repeated[piece] = 1;
      }
    });
    if (std::find(repeated.begin(), repeated.end(), 1) == repeated.end()) {
      entries_ = std::move(added);
      Changed();
      return;
    }
  }
  std::vector<RecordedSource> merged;
  merged.reserve(entries_.size() + added.size());
  auto old = entries_.begin();
  for (std::size_t i = 0; i < added.size(); ++i) {
    // Only the last of equal keys passes: A=1, A=2, B=3 gives A=2, B=3.
    if (i + 1 < added.size() && added[i].file == added[i + 1].file && added[i].id == added[i + 1].id) continue;
    while (old != entries_.end() && KeyLess(*old, added[i])) merged.push_back(*old++);
    // The old entry of the same key is skipped, as the new one takes its place.
    if (old != entries_.end() && old->file == added[i].file && old->id == added[i].id) ++old;
    merged.push_back(added[i]);
  }
  merged.insert(merged.end(), old, entries_.end());
  entries_ = std::move(merged);
  Changed();
}

bool SourceRecord::Erase(std::string_view file, std::string_view id) {
  // The hash covers only entries_, so dropping a key from the set leaves it valid.
  if (added_.erase(RecordedSource{file, id, {}}) > 0) return true;
  const auto at = LowerBound(file, id);
  if (at == entries_.end() || at->file != file || at->id != id) return false;
  entries_.erase(at);
  // The erase moved every later entry down by one, so their stored indexes no longer fit.
  Changed();
  return true;
}

// Frees the texts too: any view obtained from the record earlier is invalid after this.
void SourceRecord::Clear() {
  entries_.clear();
  added_.clear();
  Changed();
  kept_.clear();
  loaded_.reset();
}

// The order and uniqueness of `entries` are not checked here, though the binary searches and
// merges rely on them.
void SourceRecord::AdoptLoaded(std::unique_ptr<std::string> bytes, std::vector<RecordedSource> entries) {
  // Texts kept while the file was read stay: entries may point to them.
  loaded_ = std::move(bytes);
  entries_ = std::move(entries);
  added_.clear();
  Changed();
}

}  // namespace editor::sources
