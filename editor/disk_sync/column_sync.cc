/*
 * Records which texts one language column holds, as a set of hashes per resource file beside a
 * stamp of the file on disk, and later tells which rows no longer match. RecordColumn works in two
 * parallel steps with a serial one between them: stretches of rows are hashed into groups by file,
 * the groups are sorted out by file, then the sets are filled. RowDiffers hashes a row in the same
 * way and looks it up, so both must feed StringHash alike.
 */
#include "editor/disk_sync/column_sync.h"

#include <algorithm>
#include <unordered_map>

#include "editor/logic/catalogues.h"
#include "platform/parallel_for.h"
#include "editor/table/resource_table.h"

namespace editor::disk_sync {

ColumnSync RecordColumn(const TResourceTable& table, std::string_view appDir, std::string_view language,
                        std::string_view column) {
  ColumnSync sync;
  sync.language = language;
  for (std::string_view name : ResourceFiles) {
    // Gives the known files an entry even when no row names them; a file met only in the rows is
    // added further down, without a stamp taken here.
    sync.files[std::string(name)].stamp = StampOf(ResourceFilePath(appDir, language, name));
  }
  const RowReader& rows = table.Rows();
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  const std::size_t textField = table.FieldIndex(column);
  // The hashes are made on several threads, each stretch of rows grouping its own by
  // file (rows of one file lie together as an import adds them), then gathered here.
  struct Group {
    std::string_view file;
    std::vector<std::uint64_t> hashes;
  };
  const std::size_t pieces = platform::PiecesFor(rows.SlotCount());
  std::vector<std::vector<Group>> groups(pieces);
  platform::ParallelFor(rows.SlotCount(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    std::vector<Group>& mine = groups[piece];
    std::unordered_map<std::string_view, std::size_t> where;  // for tables of many files
    std::size_t last = 0;
    for (std::size_t slot = begin; slot < end; ++slot) {
      const auto row = static_cast<RowId>(slot);
      if (!rows.IsLive(row)) continue;
      const std::string_view file = rows.Get(row, fileField).value_or("");
      // While the file stays the same, last spares the map lookup. Rows of files A, A, B, A make
      // two groups: the second A goes straight to group 0, the last finds it again through where.
      if (mine.empty() || mine[last].file != file) {
        auto [at, added] = where.emplace(file, mine.size());
        if (added) mine.push_back(Group{file, {}});
        last = at->second;
      }
      // Fetched anew for each row, because push_back may move the groups.
      Group* group = &mine[last];
      // A text not there is recorded as an empty one: Save writes it so.
      group->hashes.push_back(
          StringHash(rows.Get(row, idField).value_or(""), rows.Get(row, textField).value_or("")));
    }
  });
  // Each file's set is filled on a thread of its own.
  std::vector<std::pair<HashSet*, std::vector<const Group*>>> files;
  std::unordered_map<const HashSet*, std::size_t> fileAt;
  for (const std::vector<Group>& piece : groups) {
    for (const Group& group : piece) {
      auto found = sync.files.find(group.file);
      if (found == sync.files.end()) found = sync.files.emplace(std::string(group.file), FileSync{}).first;
      // The pointer is kept while later files are added, so sync.files must leave its elements in
      // place when it grows.
      HashSet* strings = &found->second.strings;
      auto [at, added] = fileAt.emplace(strings, files.size());
      if (added) files.push_back({strings, {}});
      files[at->second].second.push_back(&group);
    }
  }
  // At most 8 pieces. A file belongs to one piece only, so its set is filled without a lock.
  platform::ParallelFor(files.size(), std::min<std::size_t>(files.size(), 8), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t f = begin; f < end; ++f) {
      HashSet& strings = *files[f].first;
      std::size_t count = strings.Size();
      for (const Group* group : files[f].second) count += group->hashes.size();
      // Room for the sum of the groups, so groups of 300 and 200 hashes for an empty set reserve
      // 500 before the first insert.
      strings.Reserve(count);
      for (const Group* group : files[f].second) {
        for (std::uint64_t hash : group->hashes) strings.Insert(hash);
      }
    }
  });
  return sync;
}

bool RowDiffers(const RowReader& rows, RowId row, std::size_t fileField, std::size_t idField, std::size_t column,
                const ColumnSync& sync) {
  if (!rows.IsLive(row)) return false;
  const FieldValue text = rows.Get(row, column);
  // A null text does not count as a difference, although RecordColumn records it as an empty one;
  // nor does a row whose file has no entry.
  if (!text) return false;
  auto file = sync.files.find(rows.Get(row, fileField).value_or(""));
  if (file == sync.files.end()) return false;
  // The hash covers the id and the text together and is sought in the whole file's set: a row may
  // change its place, but the same text under another id differs.
  return !file->second.strings.Contains(StringHash(rows.Get(row, idField).value_or(""), *text));
}

std::size_t CountDiffering(const TResourceTable& table, std::string_view column, const ColumnSync& sync) {
  const RowReader& rows = table.Rows();
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  const std::size_t textField = table.FieldIndex(column);
  std::size_t count = 0;
  // A bool adds 0 or 1; slots without a live row give false.
  for (RowId row = 0; row < rows.SlotCount(); ++row) count += RowDiffers(rows, row, fileField, idField, textField, sync);
  return count;
}

}  // namespace editor::disk_sync
