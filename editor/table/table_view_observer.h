// What a view of the working table (the grid's model) is told.
//
// Positions are 0-based positions in the table's view. Nothing is told while the
// views are suspended; when the last ResumeViews lifts the suspension, the views
// get one ViewReset. Calls come after the change has been made, on the thread
// that made it.
#pragma once

#include <cstddef>

namespace editor {

class TableViewObserver {
 public:
  virtual ~TableViewObserver() = default;

  // Anything may have changed: rows, their number, order and the current row.
  virtual void ViewReset() = 0;
  // The fields shown at `position` changed; the row kept its place.
  virtual void RowChanged(std::size_t position) = 0;
  // A row now stands at `position`; the rows from there on moved down by one.
  virtual void RowInserted(std::size_t position) = 0;
  // The row at `position` left the view; the rows after it moved up by one.
  virtual void RowRemoved(std::size_t position) = 0;
  // The current row, the end flags or the row state changed.
  virtual void CurrentRowChanged() = 0;
};

}  // namespace editor
