#include "editor/journal/journal_session.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>

#include "editor/journal/step_applier.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace editor::journal {
namespace {

// Keeps the table's recorder away for a scope: changes made by undo, redo, replay and
// import are journaled as what they are, not cell by cell.
class RecorderAway {
 public:
  explicit RecorderAway(TResourceTable& table) : table_(table), recorder_(table.ChangeRecorder()) {
    table_.SetChangeRecorder(nullptr);
  }
  ~RecorderAway() { table_.SetChangeRecorder(recorder_); }
  RecorderAway(const RecorderAway&) = delete;
  RecorderAway& operator=(const RecorderAway&) = delete;

 private:
  TResourceTable& table_;
  TableChangeRecorder* recorder_;
};

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Texts journaled under another code page, brought into this run's.
void Convert(Value& value, const std::string& from) {
  if (value) *value = text::FromUtf16(text::ToUtf16(*value, from));
}

void Convert(Step& step, const std::string& from) {
  for (RowChange& change : step.changes) {
    Value file = change.file, id = change.id;
    Convert(file, from);
    Convert(id, from);
    change.file = *file;
    change.id = *id;
    for (CellChange& cell : change.cells) {
      Convert(cell.before, from);
      Convert(cell.after, from);
    }
    for (Value& value : change.values) Convert(value, from);
  }
}

}  // namespace

JournalSession::FileStamp JournalSession::StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<unsigned long long>(st.st_size);
  stamp.mtimeSeconds = st.st_mtim.tv_sec;
  stamp.mtimeNanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

JournalSession::JournalSession(TResourceTable& table, std::string tablePath)
    : table_(table),
      tablePath_(std::move(tablePath)),
      path_(JournalPathFor(tablePath_)),
      recorder_(table, [this](std::string step) { StepMade(std::move(step)); }),
      openedStamp_(StampOf(tablePath_)) {
  table_.SetChangeRecorder(&recorder_);
}

JournalSession::~JournalSession() {
  WaitForWorker();
  if (table_.ChangeRecorder() == &recorder_) table_.SetChangeRecorder(nullptr);
}

// ---- Journaling -----------------------------------------------------------------------

TableIdentity JournalSession::BaseIdentity() const {
  // The table in memory came from the file as it was opened; a file that changed
  // since cannot stand for it, and a journal on it must never be replayed.
  TableIdentity unknown{true, ~std::uint64_t{0}, 0};
  if (StampOf(tablePath_) != openedStamp_) return unknown;
  try {
    return IdentityOf(tablePath_);
  } catch (const std::exception&) {
    return unknown;
  }
}

void JournalSession::SetTrouble(std::string trouble) {
  if (std::this_thread::get_id() != owner_) {
    // On the worker: the window hears of it when the worker is waited for.
    workerTrouble_ = std::move(trouble);
    return;
  }
  if (trouble == trouble_) return;
  trouble_ = std::move(trouble);
  if (onTrouble_) onTrouble_(trouble_);
}

void JournalSession::Flush(RecordType type, std::string_view payload) {
  bool written = false;
  try {
    if (!writer_) {
      if (!header_) header_ = JournalHeader{BaseIdentity(), text::CodePage()};
      writer_.emplace(JournalWriter::Create(path_, *header_));
    }
    while (!unwritten_.empty()) {
      writer_->Append(unwritten_.front().type, unwritten_.front().payload);
      unwritten_.pop_front();
    }
    // Written from where it lies (a bulk step's bytes are the history's own); copied
    // only when it must wait for the disk.
    writer_->Append(type, payload);
    written = true;
    SetTrouble("");
  } catch (const std::exception& failure) {
    if (!written) unwritten_.push_back({type, std::string(payload)});
    SetTrouble(std::string(failure.what()) + ": " + Plural(unwritten_.size(), "change is", "changes are") +
               " not safe from a crash yet");
  }
}

void JournalSession::Journal(RecordType type, std::string_view payload) {
  WaitForWorker();
  Record(type, payload);
}

void JournalSession::WaitForWorker() {
  if (!worker_.valid()) return;
  worker_.wait();
  try {
    worker_.get();
  } catch (const std::exception& failure) {
    workerTrouble_ = failure.what();
  }
  if (workerTrouble_) {
    std::string trouble = std::move(*workerTrouble_);
    workerTrouble_.reset();
    SetTrouble(std::move(trouble));
  }
}

void JournalSession::Record(RecordType type, std::string_view payload) {
  if (disabled_) return;
  if (payload.size() >= kMaxRecordBytes) {
    // Later records would replay onto a table without this change: the journal stops
    // here, and a replay gives the table as it was before it.
    disabled_ = true;
    SetTrouble("A change too large for the change journal (" + std::to_string(payload.size()) +
               " bytes): changes from here on are not journaled in this run");
    return;
  }
  Flush(type, payload);
}

void JournalSession::StepMade(std::string payload) {
  WaitForWorker();  // the worker may be writing the last step from the history's bytes
  history_.PushEncoded(std::move(payload));
  Journal(RecordType::Step, history_.LastDone());
}

void JournalSession::PostPending() {
  if (table_.IsOpen() && table_.State() != RowState::Browse) table_.PostRow();
}

JournalSession::BulkGuard JournalSession::Bulk(StepKind kind, std::size_t expectedBytes) {
  recorder_.BeginGroup(kind, expectedBytes);
  return BulkGuard(recorder_);
}

// ---- Undo and redo --------------------------------------------------------------------

std::string JournalSession::Undo(const std::function<void()>& reveal) { return Move(Direction::Backward, reveal); }

std::string JournalSession::Redo(const std::function<void()>& reveal) { return Move(Direction::Forward, reveal); }

std::string JournalSession::Move(Direction direction, const std::function<void()>& reveal) {
  const bool undo = direction == Direction::Backward;
  PostPending();
  // Read change by change from the history's bytes: a bulk step is never decoded whole.
  std::optional<std::string_view> bytes = undo ? history_.NextUndo() : history_.NextRedo();
  if (!bytes) return undo ? "Nothing to undo" : "Nothing to redo";
  StepReader step;
  step.Open(*bytes);  // the history holds only steps it encoded
  ApplyOutcome outcome;
  {
    RecorderAway away(table_);
    outcome = ApplyStep(table_, step, direction, reveal, extra_);
  }
  const std::string what = DescribeStep(step);
  if (outcome.missed > 0) {
    // Nothing changed: the step stays where it is in the history, and the journal
    // holds nothing a replay could apply where this run did not.
    return (undo ? "Cannot undo: " : "Cannot redo: ") + what + " (" +
           Plural(outcome.missed, "row is", "rows are") + " no longer there)";
  }
  if (undo) {
    history_.MarkUndone();
  } else {
    history_.MarkRedone();
  }
  Journal(undo ? RecordType::Undo : RecordType::Redo, {});
  return (undo ? "Undone: " : "Redone: ") + what;
}

// ---- Imports --------------------------------------------------------------------------

namespace {

// Appends the whole file to `out`, as platform::ReadWholeFile reads it.
void AppendWholeFile(const std::string& path, std::string& out) {
  platform::InputFile file(path);
  const std::size_t start = out.size();
  // The extra byte lets the final read see the end.
  std::size_t filled = start;
  out.resize(start + (file.SizeHint() > 0 ? file.SizeHint() + 1 : 65536));
  for (;;) {
    if (filled == out.size()) out.resize(start + 2 * (out.size() - start));
    std::size_t got = file.Read(out.data() + filled, out.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  out.resize(filled);
}

// The import record, with the bytes of the language's files the import reads, in
// catalogue order, up to and with the first that cannot be read: a replay imports
// these very bytes, so that resource files saved or changed later do not alter what
// it gives. None when the first cannot be read: such an import changes nothing.
std::optional<std::string> ReadImportRecord(const std::string& appDir, const ImportRecord& import) {
  if (!IsPlainPathPart(import.language)) return std::nullopt;
  namespace fs = std::filesystem;
  // Only plain files: something else (a FIFO) would not give the same bytes twice.
  std::vector<std::string> paths;
  std::size_t expected = 0;
  for (std::string_view name : ResourceFiles) {
    paths.push_back(ResourceFilePath(appDir, import.language, name));
    std::error_code error;
    const bool plain = fs::is_regular_file(paths.back(), error);
    if (!plain) break;
    const std::uintmax_t size = fs::file_size(paths.back(), error);
    if (!error) expected += static_cast<std::size_t>(size) + 64;
  }
  ImportEncoder encoder(import, expected);
  for (std::size_t k = 0; k < paths.size(); ++k) {
    std::error_code error;
    const bool read = fs::is_regular_file(paths[k], error) &&
                      encoder.AddRead(ResourceFiles[k], [&](std::string& out) { AppendWholeFile(paths[k], out); });
    if (!read) {
      if (k == 0) return std::nullopt;
      encoder.Add(ResourceFiles[k], std::nullopt);  // the import stops at this file too
      break;
    }
  }
  return encoder.Finish();
}

}  // namespace

void JournalSession::Import(std::string_view appDir, std::string_view language, std::string_view column,
                            const std::function<void()>& work, const ImportOptions& options) {
  PostPending();
  // What the import reads is read for the record on another thread while the import
  // runs, which reads the same files.
  ImportRecord record{std::string(language), std::string(column), {}, options.emptyColumnFirst};
  std::future<std::optional<std::string>> reading;
  try {
    reading = std::async(std::launch::async, ReadImportRecord, std::string(appDir), record);
  } catch (const std::system_error&) {
    // No thread to be had: read here, after the import.
  }
  // Written on the worker: encoding and flushing tens of megabytes would hold the
  // window up for longer than the import itself.
  struct JournalAfter {
    JournalSession& session;
    ImportRecord& record;
    std::future<std::optional<std::string>>& reading;
    std::string_view appDir;
    ~JournalAfter() {
      std::optional<std::string> payload;
      try {
        payload = reading.valid() ? reading.get() : ReadImportRecord(std::string(appDir), record);
      } catch (const std::exception&) {
        try {
          payload = ReadImportRecord(std::string(appDir), record);
        } catch (const std::exception&) {
          payload.reset();  // out of memory: nothing to replay this import from
        }
      }
      // An import that fails before its first file changes nothing.
      if (!payload) return;
      // Records land in the order they were made: this one after the one under way,
      // which the worker waits for, not the window. A failure of that one is told
      // as it would have been, once this one is written too.
      std::future<void> before = std::move(session.worker_);
      session.worker_ = std::async(std::launch::async, [&session = session, payload = std::move(*payload),
                                                        before = std::move(before)]() mutable {
        std::optional<std::string> failed;
        if (before.valid()) {
          try {
            before.get();
          } catch (const std::exception& failure) {
            failed = failure.what();
          }
        }
        session.Record(RecordType::Import, payload);
        if (failed) throw std::runtime_error(*failed);
      });
    }
  } journalAfter{*this, record, reading, appDir};
  RecorderAway away(table_);
  work();
}

std::optional<std::string> JournalSession::RecoveredLanguage(std::string_view column) const {
  if (column == "Original") return recoveredOriginal_;
  if (column == "Translated") return recoveredTranslated_;
  return std::nullopt;
}

void JournalSession::ReplayImport(const ImportRecord& import) {
  (import.column == "Original" ? recoveredOriginal_ : recoveredTranslated_) = import.language;
  // The import reads files from language folders: the recorded bytes are laid out
  // so in a scratch folder of their own, and the import runs as it ran.
  if (!IsPlainPathPart(import.language)) return;
  namespace fs = std::filesystem;
  std::error_code ignored;
  std::string pattern = (fs::temp_directory_path(ignored) / "parlivo-import-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return;
  const fs::path scratch(pattern);
  try {
    fs::create_directory(scratch / import.language);
    for (const ImportedFile& file : import.files) {
      if (!file.bytes || !IsPlainPathPart(file.name)) break;
      platform::WriteWholeFile(ResourceFilePath(scratch.string() + "/", import.language, file.name), *file.bytes);
    }
    ImportReport report;
    ImportLanguage(table_, scratch.string() + "/", import.language, import.column,
                   ImportOptions{.emptyColumnFirst = import.emptyColumnFirst}, report);
  } catch (const std::exception&) {
    // The recorded import failed part-way too: the files after the missing one were
    // not read then either.
  }
  fs::remove_all(scratch, ignored);
}

// ---- Recovery -------------------------------------------------------------------------

bool JournalSession::ReplayRecord(RecordType type, std::string_view payload, const std::string& codePage,
                                  std::vector<PendingRecord>& kept) {
  const bool otherCodePage = codePage != text::CodePage();
  switch (type) {
    case RecordType::Step: {
      std::optional<Step> step = DecodeStep(payload);
      if (!step) return false;
      if (otherCodePage) Convert(*step, codePage);
      history_.PushEncoded(otherCodePage ? EncodeStep(*step) : std::string(payload));
      ApplyStep(table_, *step, Direction::Forward, {}, extra_);
      kept.push_back({type, std::string(history_.LastDone())});
      return true;
    }
    case RecordType::Undo:
    case RecordType::Redo: {
      if (!payload.empty()) return false;
      std::optional<Step> step = type == RecordType::Undo ? history_.Undo() : history_.Redo();
      if (!step) return false;  // a history that does not fit: the record is not ours
      ApplyStep(table_, *step, type == RecordType::Undo ? Direction::Backward : Direction::Forward, {}, extra_);
      kept.push_back({type, {}});
      return true;
    }
    case RecordType::Import: {
      std::optional<ImportRecord> import = DecodeImport(payload);
      if (!import) return false;
      ReplayImport(*import);
      kept.push_back({type, std::string(payload)});
      return true;
    }
  }
  return false;
}

std::string JournalSession::SetAside(const char* suffix) {
  std::string target = path_ + suffix;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target)) && n < 1000; ++n) {
    target = path_ + suffix + "." + std::to_string(n);
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    throw platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(target) + "\". " +
                                  platform::SystemErrorText(errno));
  }
  SyncFolderOf(path_);
  return target;
}

std::uint64_t JournalSession::StartOver(const JournalHeader& header, const std::vector<PendingRecord>& records,
                                        std::string* keptAs) {
  // The records that replayed go into a fresh journal, written whole before it takes
  // the journal's name, so that a crash now still finds every one of them.
  const std::string fresh = path_ + ".new";
  ::unlink(fresh.c_str());
  std::uint64_t size = 0;
  {
    JournalWriter writer = JournalWriter::Create(fresh, header);
    for (const PendingRecord& record : records) writer.Append(record.type, record.payload, /*sync=*/false);
    writer.Sync();
    size = writer.Size();
  }
  if (keptAs) *keptAs = SetAside(".damaged");
  if (::rename(fresh.c_str(), path_.c_str()) != 0) {
    throw platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(path_) + "\". " +
                                  platform::SystemErrorText(errno));
  }
  SyncFolderOf(path_);
  return size;
}

std::string JournalSession::Recover() {
  WaitForWorker();
  struct stat st;
  if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT) return {};
  const std::string name = FileNameOf(path_);
  std::vector<PendingRecord> kept;
  std::string codePage;
  ScanResult scan;
  try {
    RecorderAway away(table_);
    SuspendedViews suspended(table_);
    scan = ScanJournal(
        path_,
        [&](const JournalHeader& header) {
          codePage = header.codePage;
          try {
            return header.table == IdentityOf(tablePath_);
          } catch (const std::exception&) {
            return false;
          }
        },
        [&](RecordType type, std::string_view payload) { return ReplayRecord(type, payload, codePage, kept); });
    if (scan.records > 0) table_.MoveToFirst();
  } catch (const std::exception& failure) {
    disabled_ = leaveAlone_ = true;
    SetTrouble(std::string(failure.what()) + ": changes are not journaled in this run");
    return "The change journal " + name + " cannot be read";
  }

  try {
    switch (scan.end) {
      case ScanResult::End::Empty:
        ::unlink(path_.c_str());
        return {};
      case ScanResult::End::NotAJournal:
        return "The file " + name + " is no change journal; it was kept as " + FileNameOf(SetAside(".damaged"));
      case ScanResult::End::Refused:
        return "The change journal was made on another version of the table file and was not replayed; it was "
               "kept as " +
               FileNameOf(SetAside(".unmatched"));
      case ScanResult::End::Complete:
      case ScanResult::End::Cut:
      case ScanResult::End::Damaged:
        break;
    }
    header_ = JournalHeader{scan.header->table, text::CodePage()};
    std::string note = "Recovered " + Plural(scan.records, "change", "changes") + " of a run that did not close";
    if (scan.end == ScanResult::End::Complete && codePage == text::CodePage()) {
      writer_.emplace(JournalWriter::Continue(path_, scan.endAt));
      if (scan.records == 0) return {};  // a journal begun whose first change never got written
    } else {
      std::string keptAs;
      const std::uint64_t size = StartOver(*header_, kept, scan.end == ScanResult::End::Damaged ? &keptAs : nullptr);
      writer_.emplace(JournalWriter::Continue(path_, size));
      if (!keptAs.empty()) {
        note += "; the journal is damaged after them (at byte " + std::to_string(scan.endAt) + ") and was kept as " +
                FileNameOf(keptAs);
      }
    }
    if (scan.end == ScanResult::End::Cut) note += "; the change being written when it stopped was incomplete";
    return note;
  } catch (const std::exception& failure) {
    // The journal stays where it is, untouched from here on: what it holds may be
    // all there is of those changes.
    writer_.reset();
    disabled_ = leaveAlone_ = true;
    SetTrouble(std::string(failure.what()) + ": changes are not journaled in this run");
    if (scan.end == ScanResult::End::Refused || scan.end == ScanResult::End::NotAJournal) {
      return "The change journal " + name + " was not replayed and could not be set aside; it was left as it is";
    }
    return "Recovered " + Plural(scan.records, "change", "changes") +
           "; the change journal could not be set up again and was left as it is";
  }
}

// ---- Close ----------------------------------------------------------------------------

void JournalSession::TableSaved() {
  WaitForWorker();
  if (leaveAlone_) return;
  writer_.reset();
  unwritten_.clear();
  // The table file is on the disk under its name before the journal goes: the save
  // flushed the file and, after its rename, the folder the file is in (links
  // followed). The removal is synced too, so that a power cut after the close does
  // not bring back a journal the new table file no longer matches.
  if (::unlink(path_.c_str()) == 0) SyncFolderOf(path_);
}

}  // namespace editor::journal
