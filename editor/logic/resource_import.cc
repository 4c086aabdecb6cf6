#include "editor/logic/resource_import.h"

#include <memory>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_file_reader.h"
#include "editor/logic/suspended_views.h"
#include "editor/plain_text/stored_width.h"
#include "editor/table/prepared_strings.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "platform/failures.h"
#include "platform/ordered_work.h"
#include "platform/parallel_for.h"

namespace editor {
namespace {

// A file read and, where the table's widths were known, made ready to merge.
struct ReadFile {
  std::unique_ptr<ResourceFileStrings> strings;
  std::unique_ptr<PreparedStrings> prepared;
};

// The strings whose text or identifier the table will hold cut at its width.
void NoteCuts(const ResourceFileStrings& strings, const MergeWidths& widths, FileImportNote& note) {
  constexpr std::size_t kNamed = 3;
  note.textsCut.width = widths.value;
  note.idsCut.width = widths.id;
  auto count = [&](FileImportNote::Cut& cut, std::string_view part, std::string_view id) {
    if (part.size() <= cut.width || plain_text::UseOfWidthByText(part, cut.width).Fits()) return;
    if (++cut.count <= kNamed) cut.ids.emplace_back(id);
  };
  for (const TResourceTable::MergedString& string : strings.strings) {
    count(note.textsCut, string.value, string.id);
    count(note.idsCut, string.id, string.id);
  }
}

FileImportNote Merge(TResourceTable& table, const ResourceFileStrings& strings, const PreparedStrings* prepared,
                     std::string_view resourceFile, std::string_view column) {
  const std::optional<MergeWidths> widths = table.WidthsForMerge(column);
  table.SetFilter("");
  table.SetFiltered(false);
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
    for (const auto& [cut, what] : {std::pair{&note.textsCut, "text"}, std::pair{&note.idsCut, "identifier"}}) {
      if (cut->count == 0) continue;
      std::string names;
      for (const std::string& id : cut->ids) names += (names.empty() ? "" : ", ") + id;
      if (cut->count > cut->ids.size()) names += " and " + std::to_string(cut->count - cut->ids.size()) + " more";
      add(Count(cut->count, what) + " longer than the field's " + std::to_string(cut->width) + " bytes, cut (" + names +
          ")");
    }
    if (parts.empty()) continue;
    text += (text.empty() ? "" : "; ") + note.file + ": " + parts;
  }
  return text;
}

FileImportNote LoadResourceFileNoted(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                                     std::string_view column) {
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
  if (!IsPlainPathPart(language)) {
    throw platform::EFOpenError("\"" + std::string(language) + "\" is not the name of a language folder");
  }
  SuspendedViews suspended(table);
  const std::size_t count = ResourceFiles.size();
  // Reading and splitting a file needs nothing of the table: the next files are
  // read on other threads while this one is merged, in catalogue order.
  const std::size_t workers = std::min<std::size_t>(count, platform::OrderedWorkers(count * 4));
  const std::size_t slots = std::max<std::size_t>(platform::OrderedSlots(workers), count);
  std::vector<ReadFile> read(slots);
  // The workers cut, hash and group the strings for the table's widths, read here.
  const std::optional<MergeWidths> widths = table.WidthsForMerge(column);
  // Into a table that holds no rows, every string is a new row: the workers encode
  // the rows too, and the merge takes them over.
  const std::optional<NewRowLayout> newRows = table.LayoutForNewRows(column);
  // Then no string meets a row that holds its key, unless two files' keys are cut
  // to the same text: then the merges look their keys up.
  bool keysAreNew = newRows.has_value() && widths.has_value();
  for (std::size_t i = 0; keysAreNew && i < count; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (AssignedValue(ResourceFiles[i], widths->file) == AssignedValue(ResourceFiles[j], widths->file)) {
        keysAreNew = false;
      }
    }
  }
  platform::RunInOrder(
      count, workers, slots,
      [&](std::size_t slot, std::size_t index) {
        ReadFile& file = read[slot];
        file.strings = ReadResourceStrings(ResourceFilePath(appDir, language, ResourceFiles[index]));
        if (widths)
          file.prepared = std::make_unique<PreparedStrings>(ResourceFiles[index], file.strings->strings, *widths,
                                                            index == 0 ? std::nullopt : newRows);
        if (file.prepared && keysAreNew) file.prepared->VouchKeysAreNew();
      },
      [&](std::size_t slot, std::size_t index) {
        ReadFile file = std::move(read[slot]);
        if (index == 0) {
          // The first file's rows are encoded while the room is made: its merge
          // waited for its reading. The files of a language are about the same size:
          // room for all of them at once, rather than growing the index at every file.
          const bool encode = newRows && file.prepared;
          platform::ParallelFor(2, encode ? 2 : 1, [&](std::size_t piece, std::size_t, std::size_t) {
            if (piece == 0) {
              table.ReserveForMerge(file.strings->strings.size() * count);
            } else {
              file.prepared->EncodeNewRows(*newRows, platform::PiecesFor(file.prepared->Items().size(), 4096, 4));
            }
          });
        }
        if (index == 0 && options.emptyColumnFirst) {
          table.SetFilter("");
          table.SetFiltered(false);
          table.ClearColumn(column);
          report.columnEmptied = true;
        }
        FileImportNote note = Merge(table, *file.strings, file.prepared.get(), ResourceFiles[index], column);
        ++report.filesMerged;
        if (!note.Empty()) report.notes.push_back(std::move(note));
      });
}

}  // namespace editor
