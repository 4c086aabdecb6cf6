#include "editor/source_record/row_record.h"

#include <algorithm>
#include <utility>

#include "editor/table/parallel_stretches.h"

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

std::uint64_t RowRecord::KeyHash(const RowStore& rows, RowId row) const {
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
  const RowStore& rows = table_.Rows();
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
  std::vector<std::uint8_t> lost(StretchesFor(sources.size()), 0);
  ForStretches(sources.size(), lost.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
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

void RowRecord::Ready() const {
  record_.Entries();
  record_.IndexOf({}, {});
}

void RowRecord::LookUp(const RowStore& rows, RowId row, std::size_t& hint) {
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
    if (const std::optional<std::size_t> index = record_.IndexOf(fileText, idText)) {
      found = record_.EntryAt(*index);
      hint = *index + 1;
    } else if (const std::optional<std::string_view> added = record_.Find(fileText, idText)) {
      found = RecordedSource{fileText, idText, *added};
    }
  }
  if (!found) return;
  known.state = 2;
  known.data = found->source.data();
  known.size = static_cast<std::uint32_t>(found->source.size());
}

void RowRecord::Prepare(const RowStore& rows) {
  if (known_.size() < rows.SlotCount()) known_.resize(rows.SlotCount());
  if (verify_ && verifiedAt_ && *verifiedAt_ == rows.Changes()) verify_ = false;
  Ready();
  // Stretches of rows at once: each writes only its rows' entries, with a hint of
  // its own, and the record is only read.
  ForStretches(rows.SlotCount(), StretchesFor(rows.SlotCount()), [&](std::size_t, std::size_t begin, std::size_t end) {
    std::size_t hint = 0;
    for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
      if (rows.IsLive(row) && Stale(rows, row)) LookUp(rows, row, hint);
    }
  });
  verify_ = false;
  verifiedAt_ = rows.Changes();
}

checks::MadeAgainst RowRecord::MadeAgainstOf(const RowStore& rows, RowId row) {
  if (Stale(rows, row)) {
    if (row >= known_.size()) known_.resize(std::max<std::size_t>(rows.SlotCount(), row + 1));
    LookUp(rows, row, hint_);
  }
  const Known& known = known_[row];
  if (known.state != 2) return std::nullopt;
  return std::string_view(known.data, known.size);
}

}  // namespace editor::sources
