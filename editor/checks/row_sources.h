// What the checks ask of the record of sources: for a row of the working table,
// the Original its translation was made against (editor/source_record keeps it).
//
// Rows are read on one thread, or on several between a Prepare and the next change
// of the table or of what the rows were made against; MadeAgainst then only reads.
#pragma once

#include "editor/checks/translation_checker.h"
#include "editor/table/row_reader.h"

namespace editor::checks {

class RowSources {
 public:
  virtual ~RowSources() = default;
  // Brings every live row up to date, so that MadeAgainst may be asked on several
  // threads at once.
  virtual void Prepare(const RowReader& rows) = 0;
  // The Original the row's translation was made against; none when not known.
  virtual MadeAgainst MadeAgainstOf(const RowReader& rows, RowId row) = 0;
  // The table's rows changed beyond single posts (an import, a table opened anew):
  // nothing known of a row holds any more.
  virtual void RowsReset() = 0;
  // The row's key or texts may have changed.
  virtual void RowChanged(RowId row) = 0;
};

}  // namespace editor::checks
