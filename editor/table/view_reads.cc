// TResourceTable's view read in ranges from worker threads, and the move a walk
// over those rows makes, made without reading them again.
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "platform/failures.h"

namespace editor {
namespace {

// The Text a stored value reads as (ReadValue), without a copy when it reads as itself.
std::string_view ReadWithoutCopy(FieldValue stored, std::size_t width, std::string& scratch) {
  if (!stored) return std::string_view();
  if (stored->size() <= width && (text::CodePageIsUtf8() || IsAsciiText(*stored))) return *stored;
  scratch = ReadValue(*stored, width);
  return scratch;
}

}  // namespace

void TResourceTable::PrepareViewReads() {
  RequireOpen();
  PostFirst();
  if (!view_.Empty()) view_.First();  // places the rows still waiting
}

void TResourceTable::ReadViewRange(std::size_t begin, std::size_t end, std::span<const std::size_t> fields,
                                   const std::function<void(std::span<const std::string_view> values)>& visit) const {
  RequireOpen();
  if (begin >= end) return;
  if (end > view_.Size()) {
    throw platform::EDatabaseError("Row " + std::to_string(end - 1) + " lies outside the view");
  }
  for (std::size_t f : fields) {
    if (f >= fields_.Count()) throw platform::EDatabaseError("Field " + std::to_string(f) + " not found");
  }
  std::vector<std::string_view> values(fields.size());
  std::vector<std::string> scratch(fields.size());
  ViewOrder::Cursor cursor = view_.PlacedCursorAt(begin);
  // As in WalkView: the rows lie about the heap, so a row's slot is fetched sixteen
  // rows ahead and its block eight rows ahead.
  ViewOrder::Cursor slotAhead = cursor, blockAhead = cursor;
  bool slotsLeft = true, blocksLeft = true;
  for (int k = 0; k < 16 && slotsLeft; ++k) slotsLeft = view_.Next(slotAhead);
  for (int k = 0; k < 8 && blocksLeft; ++k) blocksLeft = view_.Next(blockAhead);
  for (std::size_t position = begin;;) {
    const RowId row = view_.RowAt(cursor);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      values[k] = ReadWithoutCopy(rows_.Get(row, fields[k]), fields_[fields[k]].width, scratch[k]);
    }
    visit(values);
    if (++position == end || !view_.Next(cursor)) break;
    if (slotsLeft) {
      rows_.PrefetchSlot(view_.RowAt(slotAhead));
      slotsLeft = view_.Next(slotAhead);
    }
    if (blocksLeft) {
      rows_.Prefetch(view_.RowAt(blockAhead));
      blocksLeft = view_.Next(blockAhead);
    }
  }
}

void TResourceTable::WalkViewTo(std::optional<std::size_t> stop) {
  RequireOpen();
  PostFirst();
  if (atEnd_) return;
  if (view_.Empty() || !current_) {
    atEnd_ = true;
    MoveAndTell();
    return;
  }
  const ViewOrder::Cursor from = CurrentCursor();
  const std::size_t position = view_.PositionOf(from);
  if (stop && *stop <= position) return;  // the current row is refused: no step
  if (stop && *stop < view_.Size()) {
    SetCurrentAt(view_.CursorAt(*stop));
    atStart_ = false;
  } else {
    ViewOrder::Cursor last = from;
    if (view_.Next(last)) {
      SetCurrentAt(view_.Last());
      atStart_ = false;
    }
    atEnd_ = true;
  }
  MoveAndTell();
}

}  // namespace editor
