// The record of sources of the translated language while the editor works on it:
// loaded with the language, followed as the translator edits and accepts, written
// with Save and at the close. Qt-free; the window wires it (editor/ui/source_review_ui.h).
//
// It sits in the table's chain of change recorders, before the undo history: a
// posted edit of a row's translation is recorded as made against the row's present
// Original, and the step the history keeps carries the record's change as one more
// field (journal::ExtraField), so that undo, redo and the replay of the journal
// bring the record back with the text. Accepting a stale row as reviewed is a step
// of its own that changes only that field.
//
// A record file that cannot be read (damaged) is never written in this run: the
// translator repairs it, and until then no row is stale.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/journal/step_applier.h"
#include "editor/source_record/row_record.h"
#include "editor/table/resource_table.h"
#include "editor/table/table_change_recorder.h"

namespace editor::sources {

class SourceSession : public TableChangeRecorder, public journal::ExtraField {
 public:
  explicit SourceSession(TResourceTable& table);
  ~SourceSession() override;
  SourceSession(const SourceSession&) = delete;
  SourceSession& operator=(const SourceSession&) = delete;

  // Takes its place in front of the table's present change recorder (the undo
  // history's), which it hands every change on to; called once the history is there.
  void Attach();

  const std::shared_ptr<RowRecord>& Rows() const { return rows_; }
  // Called with the row whose record changed (none: any row may have).
  void SetOnChange(std::function<void(std::optional<RowId>)> onChange) { onChange_ = std::move(onChange); }

  // Loads the record of `language` from `appDir` ("" or ending with "/"); an empty
  // language holds none. Changes the journal's replay made before the first load
  // (the language is known once the replay is over) are made again on the loaded
  // record. A damaged file raises ESourceRecordError, and the session goes on
  // without a record, never writing that file.
  void Load(std::string_view appDir, std::string_view language);
  const std::string& Language() const { return language_; }
  bool Damaged() const { return damaged_; }
  // Translations the record has not seen are recorded as made against their present
  // Original (first sight: a language folder from before, a new import); how many.
  std::size_t AdoptUnrecorded();
  // Writes the record as Save writes it beside the language's files (RecordForSave);
  // nothing for no language, a language without its folder yet, or a damaged record,
  // and a file that holds the same bytes already stays as it is.
  void Save();

  // Accepts the current row's translation as reviewed against its present Original,
  // as one undoable step; false when there is nothing to accept (no translation, no
  // Original, not stale). The table must hold no pending edit.
  bool AcceptCurrent();
  // The next posted edit of the current row's translation is recorded as made
  // against `original` (stored form) instead of the row's present Original: a fill
  // from a memory's fuzzy match, which reads as stale until it is reviewed. Undo
  // and redo bring the record back with the text, as for any edit.
  void RecordNextEditAgainst(std::string_view original) { nextAgainst_ = std::string(original); }

  // The current row's record: what it was made against; none when not recorded.
  checks::MadeAgainst CurrentMadeAgainst();

  // TableChangeRecorder
  void RowEdited(RowImage before, RowImage after) override;
  void RowAdded(const RowImage& values) override;
  void RowDeleted(const RowImage& values, std::size_t position) override;
  // journal::ExtraField
  void Set(std::string_view file, std::string_view id, const journal::Value& value) override;
  // A bulk edit of translations, told once: each row whose translation becomes a
  // text is recorded as RowEdited records an edit of it.
  std::vector<Change> ColumnEditing(std::size_t field, std::span<const RowId> rows,
                                    std::span<const std::string_view> values) override;

 private:
  std::optional<RowId> CurrentRow() const;
  void Changed(std::optional<RowId> row);
  // Frees `record` on a worker: a language's record of a million strings takes tens
  // of milliseconds to free, which the window need not wait for.
  void Retire(SourceRecord record);

  TResourceTable& table_;
  TableChangeRecorder* next_ = nullptr;
  bool attached_ = false;
  std::shared_ptr<RowRecord> rows_;
  std::string appDir_, language_;
  bool damaged_ = false;
  bool loaded_ = false;
  struct Replayed {
    std::string file, id;  // stored form
    std::optional<std::string> value;
  };
  std::vector<Replayed> replayed_;  // before the first load
  std::optional<std::string> nextAgainst_;  // for the next edit of a translation
  std::function<void(std::optional<RowId>)> onChange_;
  std::future<void> retiring_;  // the record Retire frees; waited for before the next and at the end
};

}  // namespace editor::sources
