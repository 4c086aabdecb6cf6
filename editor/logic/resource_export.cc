#include "editor/logic/resource_export.h"

#include <array>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "platform/ordered_work.h"
#include "text/utf8.h"

namespace editor {
namespace {

// The view is built into text in pieces of this many rows, on worker threads.
constexpr std::size_t kRowsPerPiece = 4096;
constexpr std::size_t kMostWorkers = 8;

// Rows of one ResFile lying together within a piece.
struct Run {
  text::Text file;
  std::size_t first = 0;  // the position of its first row
  text::Text lines;       // a StrRes line for each of its rows
};

// Ends the building of pieces early: a file's name is refused or a write failed.
struct StopBuilding {};

}  // namespace

// The texts are built from the view on worker threads that only read the table;
// meanwhile the calling thread joins them into files and writes each file on
// another thread once the one before it was written. Only after that do the
// table's moves follow, as the walk of each file would make them, so that nothing
// touches the table while it is read, and where the table stands and what is
// written come out as in writing each file as its walk ends.
void ExportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language,
                    std::string_view codePage, bool withBom) {
  if (!IsPlainPathPart(language)) {
    throw platform::EFCreateError("\"" + std::string(language) + "\" is not the name of a language folder");
  }
  table.SetIndexFieldNames("ResFile;ResId");
  SuspendedViews suspended(table);
  table.SetFiltered(false);
  table.MoveToFirst();
  if (table.AtEnd()) return;  // no rows: no files
  const std::string head =
      "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"" + std::string(codePage) + "\">\r\n";
  const std::string tail = "</Resources>\r\n";
  // Under a UTF-8 code page the table hands out its values as the UTF-8 it holds:
  // only the start tag's code page, given by the caller, can need a conversion.
  const bool asItIs = text::CodePageIsUtf8() && text::IsStrictUtf8(head);

  table.PrepareViewReads();
  const TResourceTable& reading = table;
  const std::size_t rowCount = static_cast<std::size_t>(table.RowCount());
  const std::array<std::size_t, 3> fields = {table.FieldIndex("ResFile"), table.FieldIndex("ResID"),
                                             table.FieldIndex("Translated")};

  // What the building leaves for the moves: where each file's rows end, the name
  // refused if one was, and the outcome of the writes.
  std::vector<std::size_t> fileEnds;
  std::optional<text::Text> refused;
  // The write of file fileEnds.size() - 1, when valid: a stage of the ordered
  // pipeline, not a pass (each file is written only once the one before it was,
  // and the first failed write decides where the table stands).
  std::future<void> pending;
  std::exception_ptr failure;
  std::size_t failedFile = 0;

  // The file built, its rows ending at `end`, is written once the write before it
  // succeeded; false when that write failed, and then this one is not begun.
  auto complete = [&](std::vector<text::Text> pieces, const text::Text& file, std::size_t end) {
    fileEnds.push_back(end);
    if (pending.valid()) {
      try {
        pending.get();
      } catch (...) {
        failure = std::current_exception();
        failedFile = fileEnds.size() - 2;
        return false;
      }
    }
    pieces.push_back(tail);
    auto work = [path = ResourceFilePath(appDir, language, file), pieces = std::move(pieces), withBom, asItIs] {
      if (asItIs) {
        WriteUtf8Pieces(path, pieces, withBom);
      } else {
        text::Text joined;
        for (const text::Text& piece : pieces) joined += piece;
        WriteUtf8File(path, joined, withBom);
      }
    };
    try {
      pending = std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
      try {
        work();  // no thread to be had: write it here
      } catch (...) {
        failure = std::current_exception();
        failedFile = fileEnds.size() - 1;
      }
    }
    return true;
  };

  {
    const std::size_t pieceCount = (rowCount + kRowsPerPiece - 1) / kRowsPerPiece;
    const std::size_t workers = platform::OrderedWorkers(pieceCount, kMostWorkers);
    std::vector<std::vector<Run>> slots(platform::OrderedSlots(workers));
    std::optional<text::Text> building;  // the name of the file whose pieces are gathered
    std::vector<text::Text> pieces;
    auto produce = [&](std::size_t slot, std::size_t index) {
      std::vector<Run>& runs = slots[slot];
      runs.clear();
      std::size_t position = index * kRowsPerPiece;
      reading.ReadViewRange(position, std::min(position + kRowsPerPiece, rowCount), fields,
                            [&](std::span<const std::string_view> values) {
                              if (runs.empty() || values[0] != runs.back().file) {
                                runs.push_back(Run{text::Text(values[0]), position, {}});
                              }
                              runs.back()
                                  .lines.append("  <StrRes Name=\"")
                                  .append(values[1])
                                  .append("\" Text=\"")
                                  .append(values[2])
                                  .append("\"/>\r\n");
                              ++position;
                            });
    };
    // The rows of one file lie together in the key order; a file ends at the
    // first row of another, wherever in a piece that falls.
    auto consume = [&](std::size_t slot, std::size_t) {
      for (Run& run : slots[slot]) {
        if (!building || run.file != *building) {
          if (building && !complete(std::exchange(pieces, {}), *building, run.first)) throw StopBuilding{};
          if (!IsPlainPathPart(run.file)) {
            refused = std::move(run.file);
            throw StopBuilding{};
          }
          building = std::move(run.file);
          pieces.push_back(head);
        }
        pieces.push_back(std::move(run.lines));
      }
    };
    try {
      platform::RunInOrder(pieceCount, workers, slots.size(), produce, consume);
      complete(std::move(pieces), *building, rowCount);
    } catch (const StopBuilding&) {
    }
  }

  // The moves of the walk, file by file, each write's outcome taken where writing
  // each file as its walk ends would take it. A failed write puts the table back
  // on the row the walk had reached when that write began.
  std::optional<std::size_t> writtenUpTo;  // where the walk stood when the last write taken began
  auto finishWrite = [&](std::size_t file) {
    std::exception_ptr failed;
    if (failure && failedFile == file) {
      failed = failure;
    } else if (pending.valid() && file + 1 == fileEnds.size()) {
      try {
        pending.get();
      } catch (...) {
        failed = std::current_exception();
      }
    }
    if (!failed) return;
    if (writtenUpTo) {
      if (table.AtEnd() && table.CurrentPosition() == writtenUpTo) {
        table.MoveToPrior();  // the walk stepped past that very row: step back onto it
        table.MoveToNext();
      } else {
        table.MoveToPosition(*writtenUpTo);
      }
    }
    std::rethrow_exception(failed);
  };
  for (std::size_t file = 0; file < fileEnds.size(); ++file) {
    const std::size_t end = fileEnds[file];
    table.WalkViewTo(end < rowCount ? std::optional<std::size_t>(end) : std::nullopt);
    if (file > 0) finishWrite(file - 1);
    writtenUpTo = table.AtEnd() ? std::nullopt : table.CurrentPosition();
  }
  if (!fileEnds.empty()) finishWrite(fileEnds.size() - 1);
  if (refused) throw platform::EFCreateError("\"" + *refused + "\" is not the name of a resource file");
}

}  // namespace editor
