#include "editor/source_record/row_record.h"

#include <algorithm>
#include <atomic>

#include "editor/checks/in_parallel.h"

namespace editor::sources {
namespace {

// Rows a worker takes at a time.
constexpr std::size_t kStretch = 4096;

}  // namespace

RowRecord::RowRecord(const TResourceTable& table, SourceRecord record) : table_(table), record_(std::move(record)) {
  RecordChanged();
}

void RowRecord::Replace(SourceRecord record) {
  record_ = std::move(record);
  RecordChanged();
}

void RowRecord::RecordChanged() {
  known_.clear();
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
  if (!table_.IsOpen()) return;
  try {
    fileField_ = table_.FieldIndex("ResFile");
    idField_ = table_.FieldIndex("ResID");
  } catch (const std::exception&) {
    // A table without its key fields names no string: nothing is recorded for it.
    fileField_.reset();
    idField_.reset();
  }
  if (fileField_ != file || idField_ != id) known_.clear();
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
  known.key = KeyHash(fileText, idText);
  std::optional<RecordedSource> found;
  if (!record_.HasAdded()) {
    // Rows often come in the record's order: the entry after the last one found.
    const auto entries = record_.Entries();
    if (hint_ < entries.size() && entries[hint_].file == fileText && entries[hint_].id == idText) {
      found = entries[hint_++];
    }
  }
  if (!found) {
    if (const std::optional<std::size_t> index = record_.IndexOf(fileText, idText)) {
      found = record_.EntryAt(*index);
      hint_ = *index + 1;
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
  const std::size_t slots = rows.SlotCount();
  if (known_.size() < slots) known_.resize(slots);
  // Which rows need a search is worked out on worker threads (after a reset every
  // row's key is hashed again, which costs more than the few searches it leads to);
  // the searches themselves move the hint and may build the record's hash, so they
  // stay on this thread.
  std::vector<std::uint8_t> search(slots);
  std::atomic<std::size_t> next{0};
  checks::InParallel(checks::WorkersFor(slots), [&] {
    for (std::size_t begin; (begin = next.fetch_add(kStretch, std::memory_order_relaxed)) < slots;) {
      const std::size_t end = std::min(slots, begin + kStretch);
      for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
        search[row] = rows.IsLive(row) && (known_[row].state == 0 ||
                                           (verify_ && fileField_ && known_[row].key != KeyHash(rows, row)));
      }
    }
  });
  for (RowId row = 0; row < slots; ++row) {
    if (search[row]) LookUp(rows, row);
  }
  verify_ = false;
}

checks::MadeAgainst RowRecord::MadeAgainstOf(const RowStore& rows, RowId row) {
  if (row >= known_.size() || known_[row].state == 0 ||
      (verify_ && fileField_ && known_[row].key != KeyHash(rows, row))) {
    LookUp(rows, row);
  }
  const Known& known = known_[row];
  if (known.state != 2) return std::nullopt;
  return std::string_view(known.data, known.size);
}

}  // namespace editor::sources
