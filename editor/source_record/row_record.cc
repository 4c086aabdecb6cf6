#include "editor/source_record/row_record.h"

#include <algorithm>

namespace editor::sources {

RowRecord::RowRecord(const TResourceTable& table, SourceRecord record) : table_(table), record_(std::move(record)) {
  RowsReset();
}

void RowRecord::Replace(SourceRecord record) {
  record_ = std::move(record);
  RowsReset();
}

void RowRecord::RowsReset() {
  known_.clear();
  hint_ = 0;
  fileField_.reset();
  idField_.reset();
  if (!table_.IsOpen()) return;
  try {
    fileField_ = table_.FieldIndex("ResFile");
    idField_ = table_.FieldIndex("ResID");
  } catch (const std::exception&) {
    // A table without its key fields names no string: nothing is recorded for it.
    fileField_.reset();
    idField_.reset();
  }
}

void RowRecord::RowChanged(RowId row) {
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

void RowRecord::LookUp(const RowStore& rows, RowId row) {
  if (row >= known_.size()) known_.resize(std::max<std::size_t>(rows.SlotCount(), row + 1));
  Known& known = known_[row];
  known.state = 1;
  if (!fileField_ || !idField_) return;
  const FieldValue file = rows.Get(row, *fileField_);
  const FieldValue id = rows.Get(row, *idField_);
  const std::string_view fileText = file.value_or(std::string_view()), idText = id.value_or(std::string_view());
  const auto entries = record_.Entries();
  std::size_t at = hint_;
  if (at >= entries.size() || entries[at].file != fileText || entries[at].id != idText) {
    const RecordedSource key{fileText, idText, {}};
    at = static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), key, KeyLess) - entries.begin());
    if (at == entries.size() || entries[at].file != fileText || entries[at].id != idText) return;
  }
  known.state = 2;
  known.data = entries[at].source.data();
  known.size = static_cast<std::uint32_t>(entries[at].source.size());
  hint_ = at + 1;
}

void RowRecord::Prepare(const RowStore& rows) {
  if (known_.size() < rows.SlotCount()) known_.resize(rows.SlotCount());
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (known_[row].state == 0 && rows.IsLive(row)) LookUp(rows, row);
  }
}

checks::MadeAgainst RowRecord::MadeAgainstOf(const RowStore& rows, RowId row) {
  if (row >= known_.size() || known_[row].state == 0) LookUp(rows, row);
  const Known& known = known_[row];
  if (known.state != 2) return std::nullopt;
  return std::string_view(known.data, known.size);
}

}  // namespace editor::sources
