#include "editor/ui/disk_sync_wiring.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <exception>
#include <future>
#include <system_error>
#include <optional>

#include "editor/disk_sync/column_sync.h"
#include "editor/disk_sync/startup_merge.h"
#include "editor/journal/journal_session.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/qt_text.h"
#include "platform/program_path.h"

namespace editor {
namespace {

std::string Changes(std::size_t n) { return std::to_string(n) + (n == 1 ? " change" : " changes"); }

}  // namespace

DiskSyncWiring::DiskSyncWiring(TMainForm& form, platform::MessageBoxes& boxes)
    : form_(form), boxes_(boxes), path_(disk_sync::SyncRecordPath(form.TableFilePath())) {
  StatusUnsaved = new QLabel(&form_);
  StatusUnsaved->setObjectName(QStringLiteral("StatusUnsaved"));
  form_.statusBar()->addPermanentWidget(StatusUnsaved);
  std::string trouble;
  if (std::optional<disk_sync::SyncRecord> read = disk_sync::ReadSyncRecord(path_, trouble)) record_ = std::move(*read);
  if (!trouble.empty()) Note(trouble);
  try {
    unsaved_ = std::make_unique<disk_sync::UnsavedRows>(form_.Table(), "Translated");
    unsaved_->SetChangeHandler([this] {
      // Counting again costs a pass over the table: once, after the work at hand.
      if (unsaved_->Stale()) {
        if (!recountPending_) {
          recountPending_ = true;
          QTimer::singleShot(0, this, [this] {
            recountPending_ = false;
            if (unsaved_->Stale()) unsaved_->Recount();
          });
        }
        return;
      }
      ShowUnsaved();
    });
  } catch (const std::exception&) {
    // A table file without the fields: nothing to follow (its first use says so).
  }
  // The count follows the record once the start took in the folders (the imports of
  // a first start, the merge of a later one).
  ShowUnsaved();
}

DiskSyncWiring::~DiskSyncWiring() {
  if (storePending_) Store();
  if (writing_.valid()) writing_.wait();
}

void DiskSyncWiring::Note(const std::string& note) {
  const QString before = form_.StatusNote->text();
  form_.StatusNote->setText(before.isEmpty() ? ToQString(note) : before + QStringLiteral("; ") + ToQString(note));
  form_.StatusNote->setToolTip(form_.StatusNote->text());
}

void DiskSyncWiring::Follow() {
  if (unsaved_) unsaved_->Follow(record_.translated ? &*record_.translated : nullptr);
  ShowUnsaved();
}

void DiskSyncWiring::ShowUnsaved() {
  const std::size_t count = Unsaved();
  const std::string language = record_.translated ? record_.translated->language : std::string();
  StatusUnsaved->setText(count == 0 ? QStringLiteral("Saved") : ToQString(std::to_string(count) + " not saved"));
  const std::string tip = language.empty() ? "Translated holds no language's files yet"
                          : count == 0      ? "Every change is written to " + language + "'s files"
                                            : Changes(count) + " not yet written to " + language + "'s files: Save writes them";
  StatusUnsaved->setToolTip(ToQString(tip));
  form_.btnSave->setToolTip(ToQString(tip));
  QFont font = form_.btnSave->font();
  font.setBold(count > 0);
  form_.btnSave->setFont(font);
}

void DiskSyncWiring::StoreSoon() {
  if (storePending_) return;
  storePending_ = true;
  // Both imports of a first start, or an import and a Save in one handler, are one write.
  QTimer::singleShot(0, this, [this] {
    if (storePending_) Store();
  });
}

void DiskSyncWiring::WaitForWrite() {
  if (!writing_.valid()) return;
  const std::string trouble = writing_.get();
  // The next start then takes what it finds for the synced texts; the work goes on.
  if (!trouble.empty()) Note(trouble + ": changes on disk may go unnoticed at the next start");
}

void DiskSyncWiring::Store() {
  storePending_ = false;
  WaitForWrite();  // records land in the order they were made
  // The record is encoded (its hashes sorted) and written on another thread, from a
  // copy: the table and the record go on changing meanwhile.
  auto write = [path = path_, record = record_]() -> std::string {
    try {
      disk_sync::WriteSyncRecord(path, record);
      return {};
    } catch (const std::exception& failure) {
      return failure.what();
    }
  };
  try {
    writing_ = std::async(std::launch::async, std::move(write));
  } catch (const std::system_error&) {
    std::promise<std::string> done;
    done.set_value(write());  // no thread to be had: written here
    writing_ = done.get_future();
  }
}

std::string DiskSyncWiring::MergeChangedLanguages(std::string_view original, std::string_view translated) {
  std::string note;
  bool changed = false;
  try {
    // Both columns' merges are one step to undo.
    std::optional<journal::JournalSession::BulkGuard> step;
    if (form_.History()) step.emplace(form_.History()->Session().Bulk(journal::StepKind::Changes));
    for (const auto& [column, language] : {std::pair<const char*, std::string_view>{"Original", original},
                                           std::pair<const char*, std::string_view>{"Translated", translated}}) {
      std::optional<disk_sync::ColumnSync>& sync = record_.Column(column);
      if (language.empty()) continue;
      // A column the record does not know (an older table, a record lost) takes the
      // files as they are for its synced texts: nothing can tell what changed.
      const bool known = sync && sync->language == language;
      if (!known) {
        sync.emplace();
        sync->language = language;
      }
      const disk_sync::DiskMergeOutcome outcome =
          disk_sync::MergeChangedFiles(form_.Table(), form_.AppDir(), column, *sync, {}, known);
      changed = changed || outcome.recordChanged || !known;
      const std::string text = known ? outcome.StatusText(language) : std::string();
      if (!text.empty()) note += (note.empty() ? "" : "; ") + text;
    }
  } catch (const std::exception& failure) {
    note += (note.empty() ? "" : "; ") + std::string("Changes on disk not merged: ") + failure.what();
  }
  if (changed) Store();
  Follow();
  if (!note.empty()) Note(note);
  return note;
}

bool DiskSyncWiring::ConfirmLanguageChange(std::string_view column, std::string_view held, std::string_view chosen,
                                           const std::function<void()>& save) {
  const std::optional<disk_sync::ColumnSync>& sync = record_.Column(column);
  if (held.empty() || !sync || sync->language != held) return true;
  const bool translated = column == "Translated";
  std::size_t count = 0;
  try {
    if (translated && unsaved_ && unsaved_->Stale()) unsaved_->Recount();
    count = translated ? Unsaved() : disk_sync::CountDiffering(form_.Table(), column, *sync);
  } catch (const std::exception&) {
    return true;  // a table without the column: the import says what is wrong
  }
  if (count == 0) return true;
  const std::string taking = chosen == held ? "taking in " + std::string(held) + "'s files again"
                                            : "taking in " + std::string(chosen);
  platform::MessageBoxRequest request;
  // The program's title, as the table file takes the program's name.
  request.title = platform::ApplicationTitle(platform::FileNameOf(form_.TableFilePath()));
  request.icon = platform::MessageIcon::Question;
  if (translated) {
    request.text = "Translated holds " + Changes(count) + " not yet saved to " + std::string(held) +
                   "'s files.\nSave them before " + taking + "?";
    request.buttons = platform::MessageButtons::SaveDiscardCancel;
    request.defaultButton = platform::MessageResult::Save;
  } else {
    // The editor never writes the original's files: its changes (an undone merge of
    // files changed on disk) can only be dropped or kept by not switching.
    request.text = "Original holds " + Changes(count) + " that " + std::string(held) +
                   "'s files do not have.\nThey are dropped by " + taking + ".";
    request.buttons = platform::MessageButtons::OkCancel;
    request.defaultButton = platform::MessageResult::Cancel;
  }
  switch (boxes_.Show(request)) {
    case platform::MessageResult::Save:
      save();
      return true;
    case platform::MessageResult::Discard:
    case platform::MessageResult::Ok:
      return true;
    case platform::MessageResult::Cancel:
      break;
  }
  return false;
}

void DiskSyncWiring::Imported(std::string_view column, std::string_view language) {
  bool recorded = true;
  try {
    record_.Column(column) = disk_sync::RecordColumn(form_.Table(), form_.AppDir(), language, column);
  } catch (const std::exception&) {
    record_.Column(column).reset();
    recorded = false;
  }
  StoreSoon();
  if (column != "Translated" || !unsaved_) return;
  // The record was made from the column's texts: none differs.
  unsaved_->FollowMadeFromTable(recorded ? &*record_.translated : nullptr);
}

void DiskSyncWiring::Saved(std::string_view language) {
  Imported("Translated", language);
}

}  // namespace editor
