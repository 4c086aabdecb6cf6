/*
 * Writes one field of many rows in a single step, then brings what depends on that field back in
 * line: the lookup, the order of the view and whoever watches it.
 */
#include <algorithm>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/store/column_edit.h"
#include "platform/failures.h"

namespace editor {

void TResourceTable::SetColumnValues(std::size_t field, std::span<const RowId> rows,
                                     std::span<const std::string_view> values) {
  RequireOpen();
  PostFirst();
  if (rows.empty()) return;
  if (readOnly_) throw platform::EDatabaseError("Cannot modify a read-only dataset");
  if (field >= fields_.Count() || values.size() != rows.size()) {
    throw platform::EDatabaseError("Field " + std::to_string(field) + " or its values do not fit the table");
  }
  // A false result ends the call here, with lookup, order and view left as they were.
  if (!SetFieldOfRows(rows_, field, rows, values)) return;
  if (lookup_ && lookup_->IndexesField(field)) lookup_.reset();  // made again when next asked
  if (order_.UsesField(field)) {
    std::vector<RowId> moved;
    moved.reserve(rows.size());
    // Only rows the view holds have a place to be found anew.
    for (RowId row : rows) {
      if (view_.Contains(row)) moved.push_back(row);
    }
    view_.Requeue(moved);
  }
  TellViewReset();
}

}  // namespace editor
