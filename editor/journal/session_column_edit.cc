#include <algorithm>
#include <future>
#include <system_error>

#include "editor/journal/journal_session.h"
#include "platform/parallel_for.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"

namespace editor::journal {
namespace {

// A step this large is written on the worker: its flush takes longer than the rest
// of what the window does after it.
constexpr std::size_t kWorkerBytes = std::size_t{1} << 20;

std::optional<std::size_t> FieldOf(const TResourceTable& table, const char* name) {
  try {
    return table.FieldIndex(name);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void JournalSession::EditColumn(StepKind kind, std::size_t field, std::span<const RowId> rows,
                                std::span<const std::string_view> values) {
  PostPending();
  WaitForWorker();
  if (rows.empty()) return;
  const std::vector<ExtraField::Change> extras =
      extra_ ? extra_->ColumnEditing(field, rows, values) : std::vector<ExtraField::Change>();
  // The step's changes as StepRecorder writes them for the edits one by one: the key
  // and the field before and after as Text, read as the table reads them, then the
  // extra field's cell. Written in place in stretches on several threads: the bytes
  // of each stretch are counted first, then written where they go.
  const std::optional<std::size_t> fileField = FieldOf(table_, "ResFile"), idField = FieldOf(table_, "ResID");
  const RowReader& store = table_.Rows();
  const std::size_t width = table_.FieldWidth(field);
  const auto extraField = static_cast<std::uint16_t>(table_.FieldCount());
  struct Stretch {
    std::size_t bytes = 0, at = 0;
    std::uint32_t count = 0;
  };
  const std::size_t pieces = platform::PiecesFor(rows.size());
  std::vector<Stretch> stretches(pieces);
  // Hands `edit(file, id, cells)` each change of the rows [begin, end).
  auto eachEdit = [&](std::size_t begin, std::size_t end, const auto& edit) {
    std::string fileScratch, idScratch, beforeScratch, afterScratch;
    auto key = [&](const std::optional<std::size_t>& keyField, RowId row, std::string& scratch) {
      return keyField ? ReadValueView(store.Get(row, *keyField), table_.FieldWidth(*keyField), scratch)
                      : std::string_view();
    };
    auto extra = std::lower_bound(extras.begin(), extras.end(), begin,
                                  [](const ExtraField::Change& change, std::size_t at) { return change.index < at; });
    StepEncoder::CellView cells[2];
    for (std::size_t i = begin; i < end; ++i) {
      while (extra != extras.end() && extra->index < i) ++extra;
      const FieldValue stored = store.Get(rows[i], field);
      if (stored && *stored == values[i]) continue;  // the table leaves it, and so does the step
      std::size_t count = 0;
      cells[count++] = {static_cast<std::uint16_t>(field),
                        stored ? std::optional<std::string_view>(ReadValueView(stored, width, beforeScratch))
                               : std::nullopt,
                        ReadValueView(values[i], width, afterScratch)};
      if (extra != extras.end() && extra->index == i) cells[count++] = {extraField, extra->before, extra->after};
      edit(key(fileField, rows[i], fileScratch), key(idField, rows[i], idScratch),
           std::span<const StepEncoder::CellView>(cells, count));
    }
  };
  platform::ParallelFor(rows.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    Stretch& stretch = stretches[piece];
    eachEdit(begin, end, [&](std::string_view file, std::string_view id, std::span<const StepEncoder::CellView> cells) {
      stretch.bytes += StepEncoder::EditBytes(file, id, cells);
      ++stretch.count;
    });
  });
  std::size_t bytes = 0;
  std::uint32_t changes = 0;
  for (Stretch& stretch : stretches) {
    stretch.at = StepEncoder::kHeadBytes + bytes;
    bytes += stretch.bytes;
    changes += stretch.count;
  }
  if (changes == 0) return;
  std::string step = StepEncoder::Framed(kind, changes, bytes);
  platform::ParallelFor(rows.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    char* out = step.data() + stretches[piece].at;
    eachEdit(begin, end, [&](std::string_view file, std::string_view id, std::span<const StepEncoder::CellView> cells) {
      out = StepEncoder::WriteEdit(out, file, id, cells);
    });
  });
  table_.SetColumnValues(field, rows, values);
  WaitForWorker();
  history_.PushEncoded(std::move(step));
  JournalLastStep();
}

void JournalSession::JournalLastStep() {
  const std::string_view bytes = history_.LastDone();
  if (bytes.size() < kWorkerBytes || disabled_) {
    Journal(RecordType::Step, bytes);
    return;
  }
  WaitForWorker();
  try {
    // The history keeps the bytes where they are until the next step, which waits
    // for the worker first.
    worker_ = std::async(std::launch::async, [this, bytes] { Record(RecordType::Step, bytes); });
  } catch (const std::system_error&) {
    Record(RecordType::Step, bytes);  // no thread to be had: written here
  }
}

}  // namespace editor::journal
