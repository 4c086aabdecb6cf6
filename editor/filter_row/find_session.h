// One opening of the find dialog: what "下一个&F" (find next) does from the grid's
// current cell, so that pressing it again and again walks through every hit.
//
// Where a search starts, `current` being the grid's current cell (row -1: none):
//   Down  the row after the current one; with every column, the current row's next
//         column, then the following rows. No current row: the first row.
//   Up    the row before the current one; with every column, the current row's
//         previous column, then the rows above. No current row: nothing is found.
//   All   until the first hit of this session, the first row (its first column),
//         downward; after it, as Down. A different text to find starts over.
// Ctrl held ("reverse") turns Down into Up, Up into Down, and All into Up.
// There is no wrapping past the first or last row. Every press remembers the text
// (hit or miss) in the run's FindHistory. A hit is the cell to make current; a miss
// gives nothing, and the caller leaves the current cell and shows no message.
#pragma once

#include <optional>

#include "editor/filter_row/find_history.h"
#include "editor/filter_row/grid_find.h"

namespace editor {

class FindSession {
 public:
  explicit FindSession(FindHistory& history) : history_(history) {}

  std::optional<GridCell> FindNext(const FindRowSource& rows, const FindOptions& options, GridCell current,
                                   bool reverse);

 private:
  FindHistory& history_;
  bool hit_ = false;
  text::Text hitText_;
};

}  // namespace editor
