#include "editor/source_record/source_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "editor/checks/table_checks.h"
#include "editor/source_record/source_follow.h"
#include "editor/source_record/source_record_file.h"
#include "platform/parallel_for.h"
#include "editor/table/stored_text.h"

namespace editor::sources {

SourceSession::SourceSession(TResourceTable& table)
    : table_(table), rows_(std::make_shared<RowRecord>(table)) {}

SourceSession::~SourceSession() {
  if (attached_ && table_.ChangeRecorder() == this) table_.SetChangeRecorder(next_);
  if (retiring_.valid()) retiring_.wait();
}

void SourceSession::Retire(SourceRecord record) {
  if (record.Empty()) return;
  if (retiring_.valid()) retiring_.wait();
  try {
    // Moved into the worker's own frame, so that the worker frees it, not whoever
    // lets go of the future.
    retiring_ = std::async(std::launch::async, [record = std::move(record)]() mutable { SourceRecord freed = std::move(record); });
  } catch (const std::system_error&) {
    // No thread to be had: it is freed here.
  }
}

void SourceSession::Attach() {
  if (attached_) return;
  next_ = table_.ChangeRecorder();
  table_.SetChangeRecorder(this);
  attached_ = true;
}

void SourceSession::Changed(std::optional<RowId> row) {
  if (onChange_) onChange_(row);
}

void SourceSession::Load(std::string_view appDir, std::string_view language) {
  appDir_ = appDir;
  language_ = language;
  damaged_ = false;
  Retire(rows_->Replace(SourceRecord()));
  // Whoever follows the record is told once, when it holds what it will hold: each
  // telling costs a pass over the rows.
  if (language_.empty()) {
    Changed(std::nullopt);
    return;  // replayed changes wait for the language
  }
  const bool first = !loaded_;
  loaded_ = true;
  try {
    rows_->Replace(LoadSourceRecord(SourceRecordPath(appDir_, language_)));
  } catch (const ESourceRecordError&) {
    damaged_ = true;
    replayed_.clear();
    Changed(std::nullopt);
    throw;
  } catch (...) {
    Changed(std::nullopt);
    throw;
  }
  if (first) {
    for (const Replayed& change : replayed_) {
      if (change.value) {
        rows_->Record().Set(change.file, change.id, *change.value);
      } else {
        rows_->Record().Erase(change.file, change.id);
      }
    }
    rows_->RecordChanged();
  }
  replayed_.clear();
  Changed(std::nullopt);
}

std::size_t SourceSession::AdoptUnrecorded() {
  if (damaged_ || language_.empty()) return 0;
  const std::size_t adopted = sources::AdoptUnrecorded(table_, *rows_);
  if (adopted) Changed(std::nullopt);
  return adopted;
}

void SourceSession::Save() {
  if (damaged_ || language_.empty() || !table_.IsOpen()) return;
  // A language never saved has no folder yet: the record waits for its first Save.
  std::error_code unknown;
  if (!std::filesystem::is_directory(appDir_ + language_, unknown)) return;
  SaveSourceRecordIfChanged(SourceRecordPath(appDir_, language_), RecordForSave(table_, *rows_));
}

std::optional<RowId> SourceSession::CurrentRow() const { return table_.CurrentRowId(); }

checks::MadeAgainst SourceSession::CurrentMadeAgainst() {
  const std::optional<RowId> row = CurrentRow();
  return row ? rows_->MadeAgainstOf(table_.Rows(), *row) : std::nullopt;
}

namespace {

journal::Value AsValue(checks::MadeAgainst stored) {
  return stored ? journal::Value(StoredToText(*stored)) : std::nullopt;
}

}  // namespace

bool SourceSession::AcceptCurrent() {
  const std::optional<RowId> row = CurrentRow();
  if (damaged_ || !row || table_.State() != RowState::Browse) return false;
  const std::optional<Recorded> accepted = AcceptRow(table_, *rows_, *row);
  if (!accepted) return false;
  if (next_) {
    RowImage before;
    for (std::size_t field = 0; field < table_.FieldCount(); ++field) {
      const FieldValue value = table_.Rows().Get(*row, field);
      before.push_back(value ? std::optional<text::Text>(StoredToText(*value)) : std::nullopt);
    }
    RowImage after = before;
    before.push_back(accepted->before ? journal::Value(StoredToText(*accepted->before)) : std::nullopt);
    after.push_back(AsValue(rows_->MadeAgainstOf(table_.Rows(), *row)));
    next_->RowEdited(std::move(before), std::move(after));
  }
  Changed(row);
  return true;
}

void SourceSession::RowEdited(RowImage before, RowImage after) {
  const checks::CheckedFields fields = checks::FieldsOf(table_);
  const std::optional<RowId> row = CurrentRow();
  const bool edited = !damaged_ && !language_.empty() && fields.original && fields.translated && row &&
                      *fields.translated < after.size() && before.size() == after.size() &&
                      before[*fields.translated] != after[*fields.translated] && after[*fields.translated] &&
                      !after[*fields.translated]->empty();
  const std::optional<std::string> against = std::exchange(nextAgainst_, std::nullopt);
  const FieldValue original =
      !edited ? std::nullopt : against ? FieldValue(*against) : table_.Rows().Get(*row, *fields.original);
  if (!original) {
    if (next_) next_->RowEdited(std::move(before), std::move(after));
    return;
  }
  // The translation was edited: it is made against the Original the translator sees.
  const checks::MadeAgainst made = rows_->MadeAgainstOf(table_.Rows(), *row);
  if (made == original) {
    // Already recorded so (the common case of a bulk command over translations):
    // the record stays as it is, and what is known of the row stays true. The field
    // is the same on both sides, which a step leaves out, so its text is not copied.
    // While the views are suspended their reset at the end shows the change, not
    // every row.
    before.emplace_back();
    after.emplace_back();
    if (next_) next_->RowEdited(std::move(before), std::move(after));
    if (!table_.ViewsSuspended()) Changed(row);
    return;
  }
  before.push_back(AsValue(made));
  rows_->SetFor(*row, *original);
  after.push_back(AsValue(rows_->MadeAgainstOf(table_.Rows(), *row)));
  if (next_) next_->RowEdited(std::move(before), std::move(after));
  Changed(row);
}

std::vector<journal::ExtraField::Change> SourceSession::ColumnEditing(std::size_t field, std::span<const RowId> rows,
                                                                      std::span<const std::string_view> values) {
  std::vector<Change> changes;
  const checks::CheckedFields fields = checks::FieldsOf(table_);
  if (damaged_ || language_.empty() || !fields.original || field != fields.translated) return changes;
  // The rows whose record changes are found on several threads (the record only
  // read, every row known first), then recorded here in order.
  const RowReader& store = table_.Rows();
  rows_->Prepare(store);
  const std::size_t pieces = platform::PiecesFor(rows.size());
  std::vector<std::vector<std::size_t>> found(pieces);
  platform::ParallelFor(rows.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (values[i].empty() || store.Get(rows[i], field) == values[i]) continue;
      const FieldValue original = store.Get(rows[i], *fields.original);
      if (original && rows_->MadeAgainstOf(store, rows[i]) != original) found[piece].push_back(i);
    }
  });
  for (const std::vector<std::size_t>& piece : found) {
    for (std::size_t i : piece) {
      Change change{i, AsValue(rows_->MadeAgainstOf(store, rows[i])), {}};
      rows_->SetFor(rows[i], *store.Get(rows[i], *fields.original));
      change.after = AsValue(rows_->MadeAgainstOf(store, rows[i]));
      changes.push_back(std::move(change));
      Changed(rows[i]);
    }
  }
  return changes;
}

void SourceSession::RowAdded(const RowImage& values) {
  if (next_) next_->RowAdded(values);
}

void SourceSession::RowDeleted(const RowImage& values, std::size_t position) {
  if (next_) next_->RowDeleted(values, position);
}

void SourceSession::Set(std::string_view file, std::string_view id, const journal::Value& value) {
  if (damaged_) return;
  const std::optional<RowId> row = CurrentRow();
  const std::optional<RecordedSource> key = row ? rows_->KeyOf(*row) : std::nullopt;
  const std::string storedFile = TextToStored(file), storedId = TextToStored(id);
  const std::optional<std::string> stored = value ? std::optional<std::string>(TextToStored(*value)) : std::nullopt;
  if (!loaded_) {
    replayed_.push_back({storedFile, storedId, stored});
    return;
  }
  if (key && key->file == storedFile && key->id == storedId) {
    rows_->SetFor(*row, stored ? std::optional<std::string_view>(*stored) : std::nullopt);
    Changed(row);
    return;
  }
  // Not the row the step stands on: recorded by its key.
  if (stored) {
    rows_->Record().Set(storedFile, storedId, *stored);
  } else {
    rows_->Record().Erase(storedFile, storedId);
  }
  rows_->RecordChanged();
  Changed(std::nullopt);
}

}  // namespace editor::sources
