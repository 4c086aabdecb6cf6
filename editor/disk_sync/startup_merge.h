// The start-up merge of a language's resource files changed on disk since the
// working table last took them in or wrote them (a parlivo-cli import, a version
// control update, another tool).
//
// A file whose size and time are as recorded is taken as unchanged and not read. A
// changed file is read as an import reads it, and each of its strings whose text
// differs from the recorded one (or that the record lacks) goes into the column as
// choosing the language again would put it, row by row through the table's edits,
// so that whoever records the table's changes sees them (the caller makes them one
// undo step). A string whose disk text is as recorded is left alone: the column may
// hold an edit of it not yet written, and that edit stays. Nothing is deleted: a
// string gone from a file, or a file gone from the folder, keeps its rows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/disk_sync/sync_record.h"

namespace editor {
class TResourceTable;
}

namespace editor::disk_sync {

struct DiskMergeOutcome {
  std::size_t filesRead = 0;        // files whose bytes were read
  std::size_t stringsMerged = 0;    // disk texts taken into the column
  std::size_t overUnsavedEdits = 0; // of those, strings whose column text was an edit not yet written
  std::vector<std::string> missing;     // "vltrcInsp.XML": recorded, gone from the folder now
  std::vector<std::string> unreadable;  // the failures of changed files that could not be read
  bool recordChanged = false;           // `sync` took new stamps or texts
  // For the status bar, empty when nothing was merged or missing:
  //   German: 1 string changed on disk merged
  //   German: 3 strings changed on disk merged, 1 of them over an edit not saved (Ctrl+Z brings it back)
  std::string StatusText(std::string_view language) const;
};

// Reads a file's bytes; replaceable so that tests can see what is read.
using FileBytesReader = std::function<std::string(const std::string& path)>;

// Merges the files of `sync.language` in `appDir` that changed since `sync` was
// recorded into `column` of `table`, and brings `sync` up to date with them. The
// table's filter is switched off first (as an import does) and its views are
// suspended meanwhile. Never throws for a file: one that cannot be read is told in
// `unreadable` and keeps its old stamp, so that the next start tries it again.
// Without `merge` the table is left alone and `sync` only takes in the files as they
// are (for a column no record knew: what the disk holds becomes the synced text).
DiskMergeOutcome MergeChangedFiles(TResourceTable& table, std::string_view appDir, std::string_view column,
                                   ColumnSync& sync, const FileBytesReader& read = {}, bool merge = true);

}  // namespace editor::disk_sync
