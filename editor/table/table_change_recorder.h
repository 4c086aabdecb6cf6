// What the working table tells a recorder of changes to its rows (the undo history
// and the change journal listen here).
//
// Calls come after the change reached the rows, on the thread that made it, whether
// or not the views are suspended. Values are Text in the process's code page, one
// per field in field order; none stands for a null field. Images are handed over
// (a recorder may keep or pass them on without copying: a bulk command posts a
// million). A recorder must not throw and must not change the table from inside a
// call.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "text/code_page.h"

namespace editor {

using RowImage = std::vector<std::optional<text::Text>>;

class TableChangeRecorder {
 public:
  virtual ~TableChangeRecorder() = default;

  // A posted edit changed at least one field of a row.
  virtual void RowEdited(RowImage before, RowImage after) = 0;
  // A posted insert added a row.
  virtual void RowAdded(const RowImage& values) = 0;
  // A row was deleted; `position` was its 0-based place in the view.
  virtual void RowDeleted(const RowImage& values, std::size_t position) = 0;
};

}  // namespace editor
