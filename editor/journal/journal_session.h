// One run's undo history and change journal over the working table.
//
// The session listens to the table (as its change recorder): every posted edit and
// deletion becomes a step of the undo history and a record of the journal beside
// the table file, on the disk before the call returns. Undo and redo apply steps and
// are journaled too; a bulk command (copy of originals into blanks) runs inside
// Bulk() and is one step; an import runs inside Import() and is one record of what
// it read, neither undone nor ending the history.
//
// Start-up calls Recover() right after the table was opened: a journal left by a run
// that did not close is replayed, when it was made on the table file as it is now,
// and goes on being appended to. The normal close calls TableSaved() once the table
// file is written, which removes the journal. Nothing here throws for the journal's
// sake: a journal that cannot be written is reported through Trouble() while the
// editor goes on, and its records are kept and written when the disk takes them
// again. Used from one thread; an import's record (the bytes of four resource files,
// tens of megabytes for a large language) is encoded, written and flushed on a worker
// thread while the window goes on, and every later use of the journal (the next
// change, undo, the close) first waits for it, so records keep their order and a
// change is never on the disk before the import it follows.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "editor/journal/change_record.h"
#include "editor/journal/journal_file.h"
#include "editor/journal/step_applier.h"
#include "editor/journal/step_recorder.h"
#include "editor/journal/undo_history.h"
#include "editor/logic/resource_import.h"

namespace editor {
class TResourceTable;
}

namespace editor::journal {

class JournalSession {
 public:
  // `tablePath` is the table file the table was just opened from (or that does not
  // exist yet, for a table created empty).
  JournalSession(TResourceTable& table, std::string tablePath);
  ~JournalSession();
  JournalSession(const JournalSession&) = delete;
  JournalSession& operator=(const JournalSession&) = delete;

  // Replays a journal left beside the table file and says what came of it for the
  // status bar ("Recovered 12 changes of an unfinished run"); empty when there was
  // none. A journal made on another table file, or not a journal at all, is set
  // aside under a new name and not replayed; one cut short or damaged is replayed up
  // to its last whole record. Never throws.
  std::string Recover();

  // Takes back the last step done (Undo) or does again the last one undone (Redo),
  // posting a pending edit first (as a step of its own). `reveal` lifts the filter
  // when a row the step changes is hidden. A step whose rows are not all there any
  // more is not applied at all: the history and the journal stay as they were.
  // Returns what the status bar should say.
  std::string Undo(const std::function<void()>& reveal);
  std::string Redo(const std::function<void()>& reveal);

  // Runs `work`, the import of `language` from `appDir` into `column`, after posting
  // a pending edit, and journals it as one record holding the files it read (also
  // when it fails part-way, as far as it got) and the options `work` imports with, so
  // that a replay empties the column first where the import did. Failures of `work`
  // propagate.
  void Import(std::string_view appDir, std::string_view language, std::string_view column,
              const std::function<void()>& work, const ImportOptions& options = {});

  // While the returned guard lives, what the table reports is one step of `kind`;
  // `expectedBytes` hints at the size of its byte form (see StepRecorder).
  class BulkGuard {
   public:
    explicit BulkGuard(StepRecorder& recorder) : recorder_(&recorder) {}
    BulkGuard(BulkGuard&& other) noexcept : recorder_(std::exchange(other.recorder_, nullptr)) {}
    BulkGuard(const BulkGuard&) = delete;
    BulkGuard& operator=(const BulkGuard&) = delete;
    ~BulkGuard() {
      if (recorder_) recorder_->EndGroup();
    }

   private:
    StepRecorder* recorder_;
  };
  [[nodiscard]] BulkGuard Bulk(StepKind kind, std::size_t expectedBytes = 0);

  // The table file was written by a normal close: the journal goes.
  void TableSaved();

  // Waits until an import's record handed to the worker is on the disk, as the next
  // use of the journal would; afterwards Trouble() tells what went wrong with it.
  void WaitForRecords() { WaitForWorker(); }

  // What is wrong with the journal, for the status bar; empty while all is well.
  const std::string& Trouble() const { return trouble_; }
  // Called whenever Trouble() changes.
  void SetTroubleHandler(std::function<void(const std::string&)> handler) { onTrouble_ = std::move(handler); }

  // The language the last replayed import put into `column` ("Original",
  // "Translated"): what the crashed run's language box showed. None when the replay
  // held no import into that column.
  std::optional<std::string> RecoveredLanguage(std::string_view column) const;

  // The value kept beside the table that steps may carry as one more field (see
  // ExtraField); undo, redo and replay hand it on. None: left out.
  void SetExtraField(ExtraField* extra) { extra_ = extra; }

  const UndoHistory& History() const { return history_; }
  const std::string& JournalPath() const { return path_; }

 private:
  struct PendingRecord {
    RecordType type;
    std::string payload;
  };
  void StepMade(std::string payload);
  std::string Move(Direction direction, const std::function<void()>& reveal);
  void Journal(RecordType type, std::string_view payload);
  // Journal() without waiting for the worker: the worker's own way in.
  void Record(RecordType type, std::string_view payload);
  // Waits for the import record being written on the worker, if any, and shows what
  // went wrong there.
  void WaitForWorker();
  void Flush(RecordType type, std::string_view payload);
  void SetTrouble(std::string trouble);
  void PostPending();
  TableIdentity BaseIdentity() const;
  bool ReplayRecord(RecordType type, std::string_view payload, const std::string& codePage,
                    std::vector<PendingRecord>& kept);
  void ReplayImport(const ImportRecord& import);
  std::string SetAside(const char* suffix);
  // Rewrites the replayed records as the journal (the old one kept as `keptAs` when
  // given); returns the new journal's size.
  std::uint64_t StartOver(const JournalHeader& header, const std::vector<PendingRecord>& records,
                          std::string* keptAs);

  TResourceTable& table_;
  ExtraField* extra_ = nullptr;
  std::string tablePath_;
  std::string path_;
  StepRecorder recorder_;
  UndoHistory history_;
  std::optional<JournalWriter> writer_;
  std::deque<PendingRecord> unwritten_;
  std::optional<JournalHeader> header_;  // the header of the journal being written
  bool disabled_ = false;    // nothing more is written to the journal in this run
  bool leaveAlone_ = false;  // the file under the journal's name is not ours to remove
  std::string trouble_;
  std::function<void(const std::string&)> onTrouble_;
  // The table file as it was when the table was opened.
  struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long mtimeSeconds = 0, mtimeNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp StampOf(const std::string& path);
  FileStamp openedStamp_;
  std::optional<std::string> recoveredOriginal_, recoveredTranslated_;
  std::thread::id owner_ = std::this_thread::get_id();
  std::future<void> worker_;                   // an import record being written
  std::optional<std::string> workerTrouble_;   // its trouble, shown when it is waited for
};

}  // namespace editor::journal
