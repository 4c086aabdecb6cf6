// The window's side of keeping the working table and the language folders in step
// (editor/disk_sync does the work):
//   - at start-up, before the window shows, the files of the languages the columns
//     hold that changed on disk since the table last took them in or wrote them are
//     merged into their columns as one undo step, and the note panel says what was
//     merged;
//   - a status panel after the others, and the Save button's tooltip and bold face,
//     show how many rows of Translated hold changes not yet written to the
//     language's files; Save clears it, undo and redo follow it;
//   - before a column takes in another language, or its own again, over changes not
//     yet written, a box asks to save them first, to discard them, or to cancel.
// The record (`Parlivo.XML.sync`) is written after every import and Save, and after a
// start-up merge.
#pragma once

#include <QObject>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/disk_sync/sync_record.h"
#include "editor/disk_sync/unsaved_rows.h"
#include "platform/message_box.h"

class QLabel;

namespace editor {

class TMainForm;

class DiskSyncWiring : public QObject {
  Q_OBJECT

 public:
  // The form's table must be open and its change history there.
  DiskSyncWiring(TMainForm& form, platform::MessageBoxes& boxes);
  ~DiskSyncWiring() override;

  // Start-up: merges what changed on disk of `original` and `translated` (the
  // languages the columns hold; empty: none) and returns the note for the status
  // bar (empty when there is nothing to tell).
  std::string MergeChangedLanguages(std::string_view original, std::string_view translated);

  // Before `column` takes in `chosen` while it holds `held`: true to go on. With
  // changes not yet written it asks; "Save" runs `save` (its failure propagates and
  // nothing is taken in), "Cancel" gives false.
  bool ConfirmLanguageChange(std::string_view column, std::string_view held, std::string_view chosen,
                             const std::function<void()>& save);
  // After an import into `column` reached it: it now holds `language`'s files.
  void Imported(std::string_view column, std::string_view language);
  // After Save wrote `language`'s files from Translated.
  void Saved(std::string_view language);

  // Rows of Translated not yet written.
  std::size_t Unsaved() const { return unsaved_ ? unsaved_->Count() : 0; }
  QLabel* StatusUnsaved = nullptr;

 private:
  // Writes the record (on another thread, after the write before it); StoreSoon
  // once the handler at hand is done (and at the latest when the window goes).
  void Store();
  void StoreSoon();
  // Waits for the write under way, and tells its failure.
  void WaitForWrite();
  void Follow();
  void ShowUnsaved();
  void Note(const std::string& note);

  TMainForm& form_;
  platform::MessageBoxes& boxes_;
  std::string path_;
  disk_sync::SyncRecord record_;
  std::future<std::string> writing_;  // the record being written: its failure, empty when none
  bool storePending_ = false;
  bool recountPending_ = false;
  std::unique_ptr<disk_sync::UnsavedRows> unsaved_;  // none when the table lacks a field
};

}  // namespace editor
