// TResourceTable's view read in ranges from worker threads, and the move a walk
// over those rows makes, made without reading them again.
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "editor/table/row_prefetch.h"
#include "platform/failures.h"

namespace editor {

// Has to run before worker threads call ReadViewRange, which cannot place rows itself. First is
// called only for the settling it does; its cursor is dropped.
void TResourceTable::PrepareViewReads() {
  RequireOpen();
  PostFirst();
  if (!view_.Empty()) view_.First();  // places the rows still waiting
}

void TResourceTable::ReadViewRange(std::size_t begin, std::size_t end, std::span<const std::size_t> fields,
                                   const std::function<void(std::span<const std::string_view> values)>& visit) const {
  RequireOpen();
  if (begin >= end) return;
  // Size counts waiting rows too, so passing this check does not replace the call to
  // PrepareViewReads.
  if (end > view_.Size()) {
    throw platform::EDatabaseError("Row " + std::to_string(end - 1) + " lies outside the view");
  }
  for (std::size_t f : fields) {
    if (f >= fields_.Count()) throw platform::EDatabaseError("Field " + std::to_string(f) + " not found");
  }
  // Both vectors are reused from row to row, so a visitor that keeps a text has to copy it before
  // it returns.
  std::vector<std::string_view> values(fields.size());
  std::vector<std::string> scratch(fields.size());
  ViewOrder::Cursor cursor = view_.PlacedCursorAt(begin);
  ViewPrefetch ahead(view_, rows_, cursor);
  for (std::size_t position = begin;;) {
    const RowId row = view_.RowAt(cursor);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      values[k] = ReadValueView(rows_.Get(row, fields[k]), fields_[fields[k]].width, scratch[k]);
    }
    visit(values);
    if (++position == end || !view_.Next(cursor)) break;
    ahead.Step();
  }
}

// From position 5 of 20 rows, a stop at 9 makes row 9 current and a stop at 5 or lower moves
// nothing. No stop, or one of 20 or more, goes to row 19 and sets atEnd_; if the walk already
// stands there, the current row stays and atStart_ is left alone.
void TResourceTable::WalkViewTo(std::optional<std::size_t> stop) {
  if (!BeginWalk()) return;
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
