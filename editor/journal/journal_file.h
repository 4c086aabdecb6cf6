// The change journal's file: every change that reaches the working table, appended
// and made durable before the editor goes on, so that a run that is killed loses
// nothing that was posted. It lies beside the table file ("Parlivo.XML.journal"),
// holds only the changes since the last normal close, and is removed by that close.
//
// Format (little-endian), version 1:
//   header   "PARLIVOJ"                     magic, 8 bytes
//            u32 version (1)
//            u32 flags: bit 0, the table file existed when the journal began
//            u64 size and u32 CRC-32C of the table file the journal began on
//            u32 n, then n bytes: the code page of the texts in the records
//            u32 CRC-32C of all header bytes before it
//   records  u32 length L of the body (L >= 1), u32 CRC-32C of the body,
//            then the body: u8 record type and the type's payload
//            (change_record.h: Step for Step, nothing for Undo and Redo, Import).
//
// The table file's identity is its size and a checksum of its content, not its
// inode or time: the journal's changes were made on that content, so a copy or a
// restore of the same bytes still takes the journal, while a file another program
// wrote in its place does not.
//
// A record is whole when its length fits in the file and its checksum matches;
// reading stops at the first record that is not. One cut short by the end of the
// file (or followed by nothing but zero bytes) is where a killed run stopped
// writing; one whose checksum fails is damage.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace editor::journal {

enum class RecordType : std::uint8_t { Step = 1, Undo = 2, Redo = 3, Import = 4 };

struct TableIdentity {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint32_t checksum = 0;
  bool operator==(const TableIdentity&) const = default;
};

// The identity of the table file at `path` as it is now (a missing file: exists is
// false). EFOpenError or EReadError when it exists but cannot be read.
TableIdentity IdentityOf(const std::string& path);

struct JournalHeader {
  TableIdentity table;
  std::string codePage;
};

// The journal's path for a table file.
std::string JournalPathFor(const std::string& tablePath);

// The largest record body a journal may hold (an import of very large files).
constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{1} << 30;

struct ScanResult {
  enum class End {
    Complete,    // every byte belongs to a whole record
    Cut,         // the last record was cut short: the run stopped while writing it
    Damaged,     // a record's checksum or content is wrong; `endAt` is where it starts
    Empty,        // no whole header: the run stopped while creating the journal
    NotAJournal,  // a file of another kind under the journal's name
    Refused       // the header was not accepted: no record was read
  };
  End end = End::Complete;
  std::optional<JournalHeader> header;
  std::uint64_t endAt = 0;     // the end of the last whole record (or of the header)
  std::uint64_t fileSize = 0;
  std::size_t records = 0;     // whole records handed on
};

// Reads the journal at `path`: its header goes to `accept`, which may refuse it;
// then each whole record goes to `record`, in order. A record that `record` refuses
// (returns false: its payload does not decode or does not fit) counts as damaged and
// ends the reading. EFOpenError when the file cannot be opened or is not a plain file
// (a folder, a link, a FIFO), EReadError when reading fails.
ScanResult ScanJournal(const std::string& path, const std::function<bool(const JournalHeader&)>& accept,
                       const std::function<bool(RecordType, std::string_view)>& record);

// A journal open for appending.
class JournalWriter {
 public:
  // Creates a new journal with `header`, durable with its folder entry. EFCreateError
  // when it cannot be created (one that exists already is not touched), EWriteError.
  static JournalWriter Create(const std::string& path, const JournalHeader& header);
  // Continues the journal at `path` after its last whole record, ending at `end`:
  // whatever follows is cut away first. EFOpenError, EWriteError.
  static JournalWriter Continue(const std::string& path, std::uint64_t end);

  JournalWriter(JournalWriter&& other) noexcept;
  JournalWriter& operator=(JournalWriter&& other) noexcept;
  ~JournalWriter();

  // Appends one record and, unless `sync` is false, waits until it is on the disk
  // (fdatasync). On failure the file is cut back to the records before it and
  // EWriteError is raised.
  void Append(RecordType type, std::string_view payload, bool sync = true);
  // Waits until everything appended is on the disk. EWriteError.
  void Sync();
  std::uint64_t Size() const { return size_; }
  const std::string& Path() const { return path_; }

 private:
  JournalWriter(std::string path, int fd, std::uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}

  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The header's bytes and a record's bytes, for tests and tools that build journals.
std::string EncodeHeader(const JournalHeader& header);
std::string EncodeRecord(RecordType type, std::string_view payload);

// Makes the folder entries of `path`'s folder durable (after a create, rename or
// removal in it). False when the folder cannot be synced.
bool SyncFolderOf(const std::string& path);

}  // namespace editor::journal
