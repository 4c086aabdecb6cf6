#include "editor/disk_sync/column_sync.h"

#include "editor/logic/catalogues.h"
#include "editor/table/resource_table.h"

namespace editor::disk_sync {

ColumnSync RecordColumn(const TResourceTable& table, std::string_view appDir, std::string_view language,
                        std::string_view column) {
  ColumnSync sync;
  sync.language = language;
  for (std::string_view name : ResourceFiles) {
    sync.files[std::string(name)].stamp = StampOf(ResourceFilePath(appDir, language, name));
  }
  const RowStore& rows = table.Rows();
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  const std::size_t textField = table.FieldIndex(column);
  // Rows of one file lie together in the store as an import adds them: the last
  // file's entry is kept at hand.
  std::string_view lastName;
  FileSync* last = nullptr;
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row)) continue;
    // A text not there is recorded as an empty one: Save writes it so.
    const std::string_view text = rows.Get(row, textField).value_or("");
    const std::string_view file = rows.Get(row, fileField).value_or("");
    if (!last || file != lastName) {
      auto found = sync.files.find(file);
      if (found == sync.files.end()) found = sync.files.emplace(std::string(file), FileSync{}).first;
      last = &found->second;
      lastName = found->first;
    }
    last->strings.Insert(StringHash(rows.Get(row, idField).value_or(""), text));
  }
  return sync;
}

bool RowDiffers(const RowStore& rows, RowId row, std::size_t fileField, std::size_t idField, std::size_t column,
                const ColumnSync& sync) {
  if (!rows.IsLive(row)) return false;
  const FieldValue text = rows.Get(row, column);
  if (!text) return false;
  auto file = sync.files.find(rows.Get(row, fileField).value_or(""));
  if (file == sync.files.end()) return false;
  return !file->second.strings.Contains(StringHash(rows.Get(row, idField).value_or(""), *text));
}

std::size_t CountDiffering(const TResourceTable& table, std::string_view column, const ColumnSync& sync) {
  const RowStore& rows = table.Rows();
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  const std::size_t textField = table.FieldIndex(column);
  std::size_t count = 0;
  for (RowId row = 0; row < rows.SlotCount(); ++row) count += RowDiffers(rows, row, fileField, idField, textField, sync);
  return count;
}

}  // namespace editor::disk_sync
