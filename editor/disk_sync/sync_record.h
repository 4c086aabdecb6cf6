// What the working table last took in from, or wrote to, each language's resource
// files: for each text column, the language, and per resource file its stamp (size,
// modification time, checksum) and the hashes of its strings as they were then.
// Start-up compares the stamps with the disk to find the files changed since (see
// startup_merge.h); the hashes tell, string by string, whether the column's text
// still is the files' text (unsaved_rows.h).
//
// The record lives beside the table file, as `<table file>.sync`, so the table file
// keeps its layout. Its bytes (little-endian) are deterministic for the same record:
//   "Parlivo sync 1\n", then for Original and Translated in that order:
//     u8 1 when the column is recorded (else 0 and nothing more for it),
//     text language, u32 file count, and per file in name order: text name,
//     u8 1 when it existed, u64 size, i64 modification time in nanoseconds,
//     u32 CRC-32C of its bytes, u32 hash count, the hashes ascending as u64;
//   then u32 CRC-32C of everything before it.
// A text is u32 length and its bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "editor/disk_sync/text_hashes.h"

namespace editor::disk_sync {

// A file as the disk had it; two stamps with equal existence, size and time are
// taken to be the same file without reading it.
struct FileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t mtimeNanoseconds = 0;
  std::uint32_t checksum = 0;
  bool SameMetadata(const FileStamp& other) const {
    return exists == other.exists && size == other.size && mtimeNanoseconds == other.mtimeNanoseconds;
  }
};

struct FileSync {
  FileStamp stamp;
  HashSet strings;  // StringHash of every (id, text) the column held for this file
};

struct ColumnSync {
  std::string language;
  // By resource file name ("vltrcClass"), the table's ResFile values.
  std::map<std::string, FileSync, std::less<>> files;
};

struct SyncRecord {
  std::optional<ColumnSync> original, translated;
  std::optional<ColumnSync>& Column(std::string_view column) { return column == "Original" ? original : translated; }
};

// The stamp of `path` now: size and time from the file's status, the checksum from
// its bytes (not read when `withChecksum` is false). A missing file, or one that is
// no regular file, does not exist.
FileStamp StampOf(const std::string& path, bool withChecksum = true);

std::string SyncRecordPath(std::string_view tableFilePath);
std::string EncodeSyncRecord(const SyncRecord& record);
// The same in parts, for a writer that keeps the bytes of a column that did not
// change: EncodeSyncRecord(r) is AssembleSyncRecord(EncodeSyncColumn(r.original),
// EncodeSyncColumn(r.translated)).
std::string EncodeSyncColumn(const std::optional<ColumnSync>& column);
std::string AssembleSyncRecord(std::string_view originalBytes, std::string_view translatedBytes);
// None for bytes that are not a whole, undamaged record.
std::optional<SyncRecord> DecodeSyncRecord(std::string_view bytes);

// Reads the record at `path`; none when there is no file. A file that cannot be read
// or is no record is none too, with `trouble` saying so ("...sync: not a record of
// the language files, taken afresh").
std::optional<SyncRecord> ReadSyncRecord(const std::string& path, std::string& trouble);
// Replaces the record at `path` atomically (platform::ReplaceFileAtomically's
// failures).
void WriteSyncRecord(const std::string& path, const SyncRecord& record);
void WriteSyncRecord(const std::string& path, std::string_view bytes);

}  // namespace editor::disk_sync
