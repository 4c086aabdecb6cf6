#include "editor/source_record/row_record.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/parallel_for.h"

namespace editor::sources {

RowRecord::RowRecord(const TResourceTable& table, SourceRecord record) : table_(table), record_(std::move(record)) {
  RecordChanged();
}

SourceRecord RowRecord::Replace(SourceRecord record) {
  SourceRecord replaced = std::exchange(record_, std::move(record));
  RecordChanged();
  return replaced;
}

void RowRecord::RecordChanged() {
  known_.clear();
  verifiedAt_.reset();
  RowsReset();
}

std::uint64_t RowRecord::KeyHash(std::string_view file, std::string_view id) {
  const std::hash<std::string_view> hash;
  return hash(file) * 0x9E3779B97F4A7C15ull ^ hash(id);
}

std::uint64_t RowRecord::KeyHash(const RowReader& rows, RowId row) const {
  return KeyHash(rows.Get(row, *fileField_).value_or(std::string_view()),
                 rows.Get(row, *idField_).value_or(std::string_view()));
}

void RowRecord::RowsReset() {
  // Texts of entries kept by row stay valid (the record's texts never move), so a
  // row whose key is the same needs no new search.
  verify_ = true;
  hint_ = 0;
  const std::optional<std::size_t> file = fileField_, id = idField_;
  fileField_.reset();
  idField_.reset();
  if (!table_.IsOpen()) {
    verifiedAt_.reset();
    return;
  }
  try {
    fileField_ = table_.FieldIndex("ResFile");
    idField_ = table_.FieldIndex("ResID");
  } catch (const std::exception&) {
    // A table without its key fields names no string: nothing is recorded for it.
    fileField_.reset();
    idField_.reset();
  }
  if (fileField_ != file || idField_ != id) {
    known_.clear();
    verifiedAt_.reset();
  }
  // No row changed since every row was known: its key is the one it was found by.
  if (verifiedAt_ && *verifiedAt_ == table_.Rows().Changes()) verify_ = false;
}

void RowRecord::RowChanged(RowId row) {
  // Looked up again at its next use; the other rows' entries stay true.
  if (row < known_.size()) known_[row] = Known();
}

std::optional<RecordedSource> RowRecord::KeyOf(RowId row) const {
  const RowReader& rows = table_.Rows();
  if (!fileField_ || !idField_ || !rows.IsLive(row)) return std::nullopt;
  const FieldValue file = rows.Get(row, *fileField_);
  const FieldValue id = rows.Get(row, *idField_);
  return RecordedSource{file.value_or(std::string_view()), id.value_or(std::string_view()), {}};
}

void RowRecord::SetFor(RowId row, std::optional<std::string_view> source) {
  const std::optional<RecordedSource> key = KeyOf(row);
  if (!key) return;
  if (source) {
    record_.Set(key->file, key->id, *source);
  } else {
    record_.Erase(key->file, key->id);
  }
  // A new key moves the entries after it: the hint no longer points where it did.
  hint_ = 0;
  RowChanged(row);
}

void RowRecord::AdoptFor(std::span<const RecordedSource> sources, std::span<const RowId> rows, bool sorted) {
  record_.SetMany(sources, sorted);
  hint_ = 0;
  auto forget = [&] {
    for (RowId row : rows) RowChanged(row);
  };
  if (!sorted || sources.empty() || !fileField_ || !idField_) return forget();
  // The record's entries hold every key of `sources` in the same order: a walk from
  // where each stretch's first key lies finds them all (a key's rows share its one
  // entry, the last row's source), stretches on several threads.
  const std::span<const RecordedSource> entries = record_.Entries();
  const std::size_t most = *std::max_element(rows.begin(), rows.end());
  if (known_.size() <= most) known_.resize(std::max<std::size_t>(table_.Rows().SlotCount(), most + 1));
  std::vector<std::uint8_t> lost(platform::PiecesFor(sources.size()), 0);
  platform::ParallelFor(sources.size(), lost.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
    std::size_t j = static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), sources[begin], KeyLess) -
                                             entries.begin());
    for (std::size_t i = begin; i < end; ++i) {
      while (j < entries.size() && (entries[j].file != sources[i].file || entries[j].id != sources[i].id)) ++j;
      if (j == entries.size()) {
        lost[piece] = 1;  // not as promised: the rows are looked up at their use
        return;
      }
      Known& known = known_[rows[i]];
      known.key = KeyHash(sources[i].file, sources[i].id);
      known.data = entries[j].source.data();
      known.size = static_cast<std::uint32_t>(entries[j].source.size());
      known.state = 2;
    }
  });
  if (std::find(lost.begin(), lost.end(), 1) != lost.end()) forget();
}

bool RowRecord::AdoptIntoEmpty(std::span<const RowId> inOrder, std::size_t sourceField) {
  if (!record_.Empty() || !fileField_ || !idField_ || inOrder.empty()) return false;
  const RowReader& rows = table_.Rows();
  // The entries as the rows hold them, each key against the one before it in the
  // same stretch while it is at hand; stretches on several threads, and the keys
  // where they meet afterwards.
  const std::size_t count = inOrder.size(), pieces = platform::PiecesFor(count);
  std::vector<RecordedSource> entries(count);
  std::vector<std::uint8_t> unordered(pieces, 0);
  std::vector<std::size_t> starts(pieces, 0);
  platform::ParallelFor(count, pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    starts[piece] = begin;
    for (std::size_t i = begin; i < end; ++i) {
      const RowId row = inOrder[i];
      entries[i] = {rows.Get(row, *fileField_).value_or(std::string_view()),
                    rows.Get(row, *idField_).value_or(std::string_view()), *rows.Get(row, sourceField)};
      if (i > begin && !KeyLess(entries[i - 1], entries[i])) {
        unordered[piece] = 1;
        return;
      }
    }
  });
  if (std::find(unordered.begin(), unordered.end(), 1) != unordered.end()) return false;
  for (std::size_t start : starts) {
    if (start > 0 && !KeyLess(entries[start - 1], entries[start])) return false;
  }
  std::unique_ptr<char[]> block = KeepTexts(entries);
  // What was known of rows not among them (not recorded, as the record was empty)
  // may no longer hold: a row of one of their keys is recorded now.
  known_.assign(std::max<std::size_t>(known_.size(), rows.SlotCount()), Known());
  platform::ParallelFor(count, pieces, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      Known& known = known_[inOrder[i]];
      known.key = KeyHash(entries[i].file, entries[i].id);
      known.data = entries[i].source.data();
      known.size = static_cast<std::uint32_t>(entries[i].source.size());
      known.state = 2;
    }
  });
  record_.AdoptCopied(std::move(block), std::move(entries));
  hint_ = 0;
  // Every row known is known as its key stands now.
  verify_ = false;
  verifiedAt_ = rows.Changes();
  return true;
}

void RowRecord::Ready() const {
  record_.Entries();
  record_.IndexOf({}, {});
}

void RowRecord::LookUp(const RowReader& rows, RowId row, std::size_t& hint) {
  Known& known = known_[row];
  known.state = 1;
  if (!fileField_ || !idField_) return;
  const FieldValue file = rows.Get(row, *fileField_);
  const FieldValue id = rows.Get(row, *idField_);
  const std::string_view fileText = file.value_or(std::string_view()), idText = id.value_or(std::string_view());
  known.key = KeyHash(fileText, idText);
  std::optional<RecordedSource> found;
  if (!record_.HasAdded()) {
    // Rows often come in the record's order: the entry after the last one found.
    const auto entries = record_.Entries();
    if (hint < entries.size() && entries[hint].file == fileText && entries[hint].id == idText) {
      found = entries[hint++];
    }
  }
  if (!found) {
    // One row at a time (a post, a tooltip) searches; the hash is made for many.
    const std::optional<std::size_t> index =
        record_.Hashed() ? record_.IndexOf(fileText, idText) : record_.SearchIndexOf(fileText, idText);
    if (index) {
      found = record_.EntryAt(*index);
      hint = *index + 1;
    } else if (const std::optional<std::string_view> added = record_.FindAdded(fileText, idText)) {
      found = RecordedSource{fileText, idText, *added};
    }
  }
  if (!found) return;
  known.state = 2;
  known.data = found->source.data();
  known.size = static_cast<std::uint32_t>(found->source.size());
}

void RowRecord::LookUpInOrder(const RowReader& rows, std::span<const RowId> run, const std::function<void()>& ready) {
  const std::span<const RecordedSource> entries = record_.Entries();
  std::size_t at = 0, hint = 0;
  std::optional<RecordedSource> last;  // the key of the row met last in order
  for (const RowId row : run) {
    const FieldValue file = rows.Get(row, *fileField_);
    const FieldValue id = rows.Get(row, *idField_);
    const RecordedSource key{file.value_or(std::string_view()), id.value_or(std::string_view()), {}};
    if (!last) {
      at = static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), key, KeyLess) - entries.begin());
    } else if (KeyLess(key, *last)) {
      // Out of order: found through the hash of the keys.
      ready();
      LookUp(rows, row, hint);
      continue;
    }
    last = key;
    // Entries before `at` sort before the rows met so far; a key's entry is left
    // where it stands, for the other rows of that key.
    for (std::size_t steps = 0; at < entries.size() && KeyLess(entries[at], key); ++at) {
      if (++steps == 16) {
        at = static_cast<std::size_t>(std::lower_bound(entries.begin() + static_cast<std::ptrdiff_t>(at),
                                                       entries.end(), key, KeyLess) -
                                      entries.begin());
        break;
      }
    }
    Known& known = known_[row];
    known = Known{};
    known.state = 1;
    known.key = KeyHash(key.file, key.id);
    if (at < entries.size() && entries[at].file == key.file && entries[at].id == key.id) {
      known.state = 2;
      known.data = entries[at].source.data();
      known.size = static_cast<std::uint32_t>(entries[at].source.size());
    }
  }
}

void RowRecord::Prepare(const RowReader& rows) {
  const std::size_t slots = rows.SlotCount();
  if (record_.Empty()) {
    // A language without a record yet holds no row: nothing is looked up, and a row
    // asked about once the record has entries is looked up then.
    known_.clear();
    verify_ = false;
    verifiedAt_ = rows.Changes();
    return;
  }
  if (known_.size() < slots) known_.resize(slots);
  if (verify_ && verifiedAt_ && *verifiedAt_ == rows.Changes()) verify_ = false;
  // The rows to look up (again) first, stretches of rows at once: often none are,
  // and the record's hash, costly to make, is then not needed.
  std::vector<std::uint8_t> wanted(slots, 0);
  std::vector<std::size_t> counts(platform::PiecesFor(slots), 0);
  platform::ParallelFor(slots, counts.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
    for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
      if (rows.IsLive(row) && Stale(rows, row)) {
        wanted[row] = 1;
        ++counts[piece];
      }
    }
  });
  std::size_t total = 0;
  for (std::size_t count : counts) total += count;
  if (total > 0) {
    record_.Entries();  // the strings added one at a time put in their places
    std::once_flag hashed;
    const std::function<void()> ready = [&] { std::call_once(hashed, [this] { Ready(); }); };
    // Each stretch writes only its rows' entries and reads the record. The view in
    // Save's order (the key order it mostly has) meets the record's entries in
    // their order: a walk along both finds them without the hash.
    const bool wholeView = fileField_ && idField_ && &rows == &table_.Rows() && table_.IsOpen() &&
                           !table_.Filtered() &&
                           static_cast<std::size_t>(std::max(table_.RowCount(), 0)) == rows.LiveCount();
    if (wholeView && total >= slots / 8 && record_.Size() >= kInOrderFrom) {
      std::vector<RowId> order;
      order.reserve(total);
      table_.ForEachInView([&](RowId row) {
        if (wanted[row]) order.push_back(row);
      });
      platform::ParallelFor(order.size(), platform::PiecesFor(order.size()), [&](std::size_t, std::size_t begin, std::size_t end) {
        LookUpInOrder(rows, std::span<const RowId>(order).subspan(begin, end - begin), ready);
      });
    } else if (total <= slots / 8 && fileField_ && idField_) {
      // Fewer rows: each by a binary search, which needs no hash either.
      platform::ParallelFor(slots, platform::PiecesFor(slots), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
          if (wanted[row]) LookUpInOrder(rows, std::span<const RowId>(&row, 1), ready);
        }
      });
    } else {
      ready();
      platform::ParallelFor(slots, platform::PiecesFor(slots), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::size_t hint = 0;
        for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
          if (wanted[row]) LookUp(rows, row, hint);
        }
      });
    }
  }
  verify_ = false;
  verifiedAt_ = rows.Changes();
}

checks::MadeAgainst RowRecord::MadeAgainstOf(const RowReader& rows, RowId row) {
  if (record_.Empty()) return std::nullopt;
  if (Stale(rows, row)) {
    if (row >= known_.size()) known_.resize(std::max<std::size_t>(rows.SlotCount(), row + 1));
    // Rows asked about one at a time are searched for; once many have been, the
    // hash of the keys pays for itself.
    if (!record_.Hashed() && ++searched_ >= kSearchesBeforeHash) {
      Ready();
      searched_ = 0;
    }
    LookUp(rows, row, hint_);
  }
  const Known& known = known_[row];
  if (known.state != 2) return std::nullopt;
  return std::string_view(known.data, known.size);
}

}  // namespace editor::sources
