/*
 * Turns a picked list entry into new cell texts and the action the caller must carry out; the
 * texts are moved in, edited and moved back out.
 */
#include "editor/filter_row/filter_dropdown.h"

#include <utility>

namespace editor {

FilterDropDownEffect PickFilterDropDownEntry(int entry, std::size_t column, std::vector<text::Text> cells) {
  FilterDropDownEffect effect;
  // Checked before the switch because entries 2 to 4 index cells[column], and so that default can
  // only mean entry 4.
  if (column >= cells.size() || entry < 0 || entry >= static_cast<int>(kFilterDropDownCaptions.size())) {
    effect.cells = std::move(cells);
    return effect;
  }
  effect.action = FilterDropDownAction::ApplyRow;
  switch (entry) {
    case 0:
      for (text::Text& cell : cells) cell.clear();
      break;
    case 1:
      effect.action = FilterDropDownAction::OpenCustomDialog;
      break;
    case 2:
      cells[column].clear();
      break;
    case 3:
      cells[column] = "<>Null";
      break;
    default:
      cells[column] = "=Null";
      break;
  }
  effect.cells = std::move(cells);
  return effect;
}

}  // namespace editor
