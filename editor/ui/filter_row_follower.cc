#include "editor/ui/filter_row_follower.h"

#include "editor/ui/filter_header.h"

namespace editor {

FilterRowFollower::FilterRowFollower(TResourceTable& table, FilterHeader& row) : table_(table), row_(row) {
  table_.AddObserver(this);
}

FilterRowFollower::~FilterRowFollower() { table_.RemoveObserver(this); }

void FilterRowFollower::Follow() {
  if (applying_ || !applied_) return;
  if (table_.Filtered() && table_.Filter() == *applied_) return;
  // Off, the table only stores an expression: dropping it moves and tells nothing.
  if (!table_.Filtered() && table_.Filter() == *applied_) table_.SetFilter("");
  applied_.reset();
  row_.ClearCells();
}

}  // namespace editor
