/*
 * Keeps the list free of duplicates by erasing before inserting: searching a, b, a leaves a, b.
 */
#include "editor/filter_row/find_history.h"

#include <algorithm>

namespace editor {

void FindHistory::Remember(std::string_view searched) {
  if (searched.empty()) return;
  auto found = std::find(texts_.begin(), texts_.end(), searched);
  if (found != texts_.end()) texts_.erase(found);
  texts_.insert(texts_.begin(), text::Text(searched));
}

}  // namespace editor
