/*
 * Chooses the cell where the next search starts and leaves the scan itself to FindFromCell. One
 * press steers the next: hit_ and hitText_ record the last text found, so a repeated All search
 * moves on from the current cell instead of returning to the top.
 */
#include "editor/filter_row/find_session.h"

#include <algorithm>

namespace editor {
namespace {

// The cell after (downward) or before (upward) `current` in the search order, which
// may lie outside the rows: then nothing is found.
GridCell Neighbour(const FindRowSource& rows, bool allColumns, GridCell current, bool downward) {
  const int rowCount = rows.RowCount();
  const int columnCount = rows.ColumnCount();
  if (!allColumns) {
    // Column 0 is a placeholder, since FindFromCell reads options.column here. The clamp brings a
    // row past the end back to rowCount, so upward starts at the last row.
    return downward ? GridCell{std::max(current.row, -1) + 1, 0} : GridCell{std::min(current.row, rowCount) - 1, 0};
  }
  if (downward) {
    if (current.row < 0) return {0, 0};
    int column = std::max(current.column, -1) + 1;
    return column < columnCount ? GridCell{current.row, column} : GridCell{current.row + 1, 0};
  }
  if (current.row >= rowCount) return {rowCount - 1, columnCount - 1};
  int column = std::min(current.column, columnCount) - 1;
  return column >= 0 ? GridCell{current.row, column} : GridCell{current.row - 1, columnCount - 1};
}

}  // namespace

std::optional<GridCell> FindSession::FindNext(const FindRowSource& rows, const FindOptions& options,
                                              GridCell current, bool reverse) {
  history_.Remember(options.what);
  // Must run before the start is chosen, so that an All search for a new text begins at the top.
  if (options.what != hitText_) hit_ = false;

  FindDirection direction = options.direction;
  if (reverse) direction = direction == FindDirection::Up ? FindDirection::Down : FindDirection::Up;

  const bool allColumns = options.column == kFindAllColumns;
  GridCell start;
  bool downward = direction != FindDirection::Up;
  if (direction == FindDirection::All && !hit_) start = GridCell{0, 0};
  else start = Neighbour(rows, allColumns, current, downward);

  std::optional<GridCell> found = FindFromCell(rows, options, start, downward);
  if (found) {
    hit_ = true;
    hitText_ = options.what;
  }
  return found;
}

}  // namespace editor
