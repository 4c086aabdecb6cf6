/*
 * Carries texts that changed in a language's resource files into one column of the working table,
 * and brings the column's record up to date with those files. MergeChangedFiles sifts in stages:
 * file metadata first, then size and checksum, then one hash per string, so that TakeDiskText sees
 * only strings whose disk text the record lacks. That function inserts a row, edits one or leaves
 * it. The outcome gathers counts and failures, which StatusText puts into words.
 */
#include "editor/disk_sync/startup_merge.h"

#include <exception>

#include "editor/journal/crc32c.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_file_reader.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "platform/files.h"

namespace editor::disk_sync {
namespace {

std::string Strings(std::size_t n) { return std::to_string(n) + (n == 1 ? " string" : " strings"); }

struct Widths {
  std::size_t id, text;
};

// Puts the disk's `value` of (file, id) into the column unless it holds it already;
// true when it changed the table, `overEdit` telling whether the text replaced was
// an edit not yet written.
bool TakeDiskText(TResourceTable& table, std::string_view column, const Widths& widths, std::string_view file,
                  const TResourceTable::MergedString& string, const std::string& storedValue, const FileSync& known,
                  bool& overEdit) {
  overEdit = false;
  // A string without a row gets one even when its text is empty, and counts as merged. When the
  // row is found, the field reads and the edit below rely on it being the table's current row.
  if (!table.FindRow(file, string.id)) {
    table.BeginInsert();
    table.SetFieldText("ResFile", file);
    table.SetFieldText("ResID", string.id);
    table.SetFieldText(column, string.value);
    table.PostRow();
    return true;
  }
  if (table.FieldIsNull(column)) {
    if (storedValue.empty()) return false;  // no text and an empty one are alike
  } else {
    const std::string held = AssignedValue(table.FieldText(column), widths.text);
    if (held == storedValue) return false;
    // A held text that the record lacks counts as an edit. With "Open" recorded and "Load" on the
    // disk, a column holding "Open file" gives true, one still holding "Open" gives false.
    overEdit = !known.strings.Contains(StringHash(AssignedValue(string.id, widths.id), held));
  }
  table.BeginEdit();
  table.SetFieldText(column, string.value);
  table.PostRow();
  return true;
}

}  // namespace

std::string DiskMergeOutcome::StatusText(std::string_view language) const {
  std::string text;
  if (stringsMerged > 0) {
    text = std::string(language) + ": " + Strings(stringsMerged) + " changed on disk merged";
    if (overUnsavedEdits > 0) {
      text += ", " + std::to_string(overUnsavedEdits) + " of them over " +
              (overUnsavedEdits == 1 ? "an edit" : "edits") + " not saved (Ctrl+Z brings " +
              (overUnsavedEdits == 1 ? "it" : "them") + " back)";
    }
  }
  // Only the first part names the language: with nothing merged and two files missing, "German: "
  // stands once and a comma joins the two.
  for (const std::string& file : missing) {
    text += (text.empty() ? std::string(language) + ": " : std::string(", ")) + file + " is gone from the folder, its rows kept";
  }
  for (const std::string& failure : unreadable) {
    text += (text.empty() ? std::string(language) + ": " : std::string(", ")) + failure;
  }
  return text;
}

DiskMergeOutcome MergeChangedFiles(TResourceTable& table, std::string_view appDir, std::string_view column,
                                   ColumnSync& sync, const FileBytesReader& read, bool merge) {
  DiskMergeOutcome outcome;
  const Widths widths{table.FieldWidth(table.FieldIndex("ResID")),
                      table.FieldWidth(table.FieldIndex(column))};
  std::optional<SuspendedViews> suspended;
  for (std::string_view name : ResourceFiles) {
    const std::string path = ResourceFilePath(appDir, sync.language, name);
    FileSync& known = sync.files[std::string(name)];
    FileStamp now = StampOf(path, /*withChecksum=*/false);
    if (now.SameMetadata(known.stamp)) continue;
    if (!now.exists) {
      outcome.missing.push_back(std::string(name) + ".XML");
      // The hashes stay for the day the file returns. With the new stamp in the record, a later
      // run finds equal metadata and does not tell of the file again.
      known.stamp = now;
      outcome.recordChanged = true;
      continue;
    }
    std::string bytes;
    try {
      bytes = read ? read(path) : platform::ReadWholeFile(path);
    } catch (const std::exception& failure) {
      outcome.unreadable.push_back(failure.what());
      continue;
    }
    ++outcome.filesRead;
    now.checksum = journal::Crc32c(bytes);
    outcome.recordChanged = true;
    // The stamp of a missing file holds no checksum, so a file that came back is parsed even if
    // its bytes are the old ones.
    if (known.stamp.exists && now.size == known.stamp.size && now.checksum == known.stamp.checksum) {
      known.stamp = now;  // touched, not changed
      continue;
    }
    if (!suspended && merge) {
      suspended.emplace(table);
      table.SetFilter("");
      table.SetFiltered(false);
    }
    std::unique_ptr<ResourceFileStrings> strings = ParseResourceStrings(std::move(bytes));
    HashSet fresh;
    fresh.Reserve(strings->strings.size());
    for (const TResourceTable::MergedString& string : strings->strings) {
      const std::string value = AssignedValue(string.value, widths.text);
      const std::uint64_t hash = StringHash(AssignedValue(string.id, widths.id), value);
      fresh.Insert(hash);
      if (!merge || known.strings.Contains(hash)) continue;  // as recorded: an edit of it stays
      bool overEdit = false;
      if (TakeDiskText(table, column, widths, name, string, value, known, overEdit)) {
        ++outcome.stringsMerged;
        outcome.overUnsavedEdits += overEdit;
      }
    }
    // Replaced only after the loop, because TakeDiskText needs the old hashes to recognise an
    // edit.
    known.strings = std::move(fresh);
    known.stamp = now;
  }
  return outcome;
}

}  // namespace editor::disk_sync
