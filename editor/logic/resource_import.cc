/*
 * Merges resource files into one column of the table and gathers, for each file, what a user
 * should hear about it. A single file is read and merged on the calling thread. A language goes
 * through platform::RunInOrder, where one callback reads files into slots and the other merges
 * them by catalogue index. Both ways end in Merge, which builds the note from the reader's
 * counters and the table's field widths. StatusText later turns the collected notes into one line.
 */
#include "editor/logic/resource_import.h"

#include <memory>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_file_reader.h"
#include "editor/logic/suspended_views.h"
#include "editor/plain_text/stored_width.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "platform/failures.h"
#include "platform/ordered_work.h"

namespace editor {
namespace {

// A file read and, where the table could plan the merges, made ready to merge.
struct ReadFile {
  // Held by pointer so that moving a ReadFile out of its slot leaves the strings at their address,
  // where the merge's views point. Members are destroyed in reverse order, so declaring this first
  // makes it outlive `prepared`.
  std::unique_ptr<ResourceFileStrings> strings;
  std::shared_ptr<PreparedStrings> prepared;  // gone before `strings`
};

// The strings whose text or identifier the table will hold cut at its width.
void NoteCuts(const ResourceFileStrings& strings, const MergeWidths& widths, FileImportNote& note) {
  constexpr std::size_t kNamed = 3;
  note.textsCut.width = widths.value;
  note.idsCut.width = widths.id;
  auto count = [&](FileImportNote::Cut& cut, std::string_view part, std::string_view id) {
    // A part whose byte count is within the width is done at once; only a longer one is put to
    // UseOfWidthByText.
    if (part.size() <= cut.width || plain_text::UseOfWidthByText(part, cut.width).Fits()) return;
    // Counting goes on after the third identifier, and StatusText works out the rest from the
    // difference: 5 cuts are told as three names "and 2 more".
    if (++cut.count <= kNamed) cut.ids.emplace_back(id);
  };
  for (const TResourceTable::MergedString& string : strings.strings) {
    count(note.textsCut, string.value, string.id);
    count(note.idsCut, string.id, string.id);
  }
}

FileImportNote Merge(TResourceTable& table, const ResourceFileStrings& strings, PreparedStrings* prepared,
                     std::string_view resourceFile, std::string_view column) {
  // Without widths the merge still runs, but the note then says nothing of cuts.
  const std::optional<MergeWidths> widths = table.WidthsForMerge(column);
  table.SetFilter("");
  table.SetFiltered(false);
  // `prepared` is null for a single file and when the table gave no plan; the strings are then
  // merged directly.
  if (prepared) {
    table.MergeColumn(*prepared, column);
  } else {
    table.MergeColumn(resourceFile, strings.strings, column);
  }
  FileImportNote note;
  note.file = resourceFile;
  note.markedEncoding = strings.markedEncoding;
  note.codePage = strings.codePage;
  note.readInCodePage = strings.readInCodePage;
  note.dropped = strings.dropped;
  if (widths) NoteCuts(strings, *widths, note);
  return note;
}

std::string Count(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

}  // namespace

std::string ImportReport::StatusText() const {
  std::string text;
  for (const FileImportNote& note : notes) {
    std::string parts;
    auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
    if (!note.markedEncoding.empty()) add("read as " + note.markedEncoding + ", saved as UTF-8");
    if (note.readInCodePage > 0) {
      add(Count(note.readInCodePage, "value") + " not UTF-8, read as code page " + note.codePage);
    }
    if (note.dropped > 0) {
      add(Count(note.dropped, "value") + " not UTF-8 and no known code page, left out");
    }
    // Both cuts share one wording and differ only in the noun, which Count makes plural unless the
    // number is 1.
    for (const auto& [cut, what] : {std::pair{&note.textsCut, "text"}, std::pair{&note.idsCut, "identifier"}}) {
      if (cut->count == 0) continue;
      std::string names;
      for (const std::string& id : cut->ids) names += (names.empty() ? "" : ", ") + id;
      if (cut->count > cut->ids.size()) names += " and " + std::to_string(cut->count - cut->ids.size()) + " more";
      add(Count(cut->count, what) + " longer than the field's " + std::to_string(cut->width) + " bytes, cut (" + names +
          ")");
    }
    // A file whose note gave no parts is left out, so its name never stands alone in the line.
    if (parts.empty()) continue;
    text += (text.empty() ? "" : "; ") + note.file + ": " + parts;
  }
  return text;
}

FileImportNote LoadResourceFileNoted(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                                     std::string_view column) {
  // Must stay alive until Merge returns, as the merged strings are views into its storage.
  std::unique_ptr<ResourceFileStrings> strings = ReadResourceStrings(path);
  return Merge(table, *strings, nullptr, resourceFile, column);
}

void LoadResourceFile(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                      std::string_view column) {
  LoadResourceFileNoted(table, path, resourceFile, column);
}

void ImportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language,
                    std::string_view column) {
  ImportReport report;
  ImportLanguage(table, appDir, language, column, ImportOptions{}, report);
}

void ImportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language, std::string_view column,
                    const ImportOptions& options, ImportReport& report) {
  // Checked before the name becomes part of a path, and before the views are suspended or the
  // table is touched.
  if (!IsPlainPathPart(language)) {
    throw platform::EFOpenError("\"" + std::string(language) + "\" is not the name of a language folder");
  }
  SuspendedViews suspended(table);
  const std::size_t count = ResourceFiles.size();
  // Reading and splitting a file needs nothing of the table: the next files are
  // read on other threads while this one is merged, in catalogue order.
  const std::size_t workers = std::min<std::size_t>(count, platform::OrderedWorkers(count * 4));
  // There is a slot for each file at least. The vector gets its full size before the workers
  // start, so the references they take into it are not moved by growth.
  const std::size_t slots = std::max<std::size_t>(platform::OrderedSlots(workers), count);
  std::vector<ReadFile> read(slots);
  // The workers also make the strings ready for the merges the table plans here.
  const std::shared_ptr<const MergePlan> plan = table.PlanMerges(ResourceFiles, column);
  platform::RunInOrder(
      count, workers, slots,
      [&](std::size_t slot, std::size_t index) {
        ReadFile& file = read[slot];
        file.strings = ReadResourceStrings(ResourceFilePath(appDir, language, ResourceFiles[index]));
        // Runs after the strings are in the slot, since the prepared form is made from them.
        // Without a plan `prepared` stays null and Merge takes its other branch.
        if (plan) file.prepared = TResourceTable::PrepareMerge(plan, index, file.strings->strings);
      },
      [&](std::size_t slot, std::size_t index) {
        // Taking the file out of the slot frees its text at the end of this step, rather than
        // holding all the files until the import ends.
        ReadFile file = std::move(read[slot]);
        // Emptying waits for the first merge step, when the first file has been read, so a failed
        // read there leaves the column as it was. Merge also switches the filter off, but only
        // after this point, hence the same two calls here.
        if (index == 0 && options.emptyColumnFirst) {
          table.SetFilter("");
          table.SetFiltered(false);
          table.ClearColumn(column);
          report.columnEmptied = true;
        }
        FileImportNote note = Merge(table, *file.strings, file.prepared.get(), ResourceFiles[index], column);
        // Counted after Merge returns, so a merge that throws is not reported as done.
        ++report.filesMerged;
        if (!note.Empty()) report.notes.push_back(std::move(note));
      });
}

}  // namespace editor
