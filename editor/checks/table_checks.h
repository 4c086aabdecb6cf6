// The checks over the working table: every row's findings, and the progress of
// the rows in view and of the whole table.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "editor/checks/findings_cache.h"
#include "editor/checks/progress.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"

namespace editor::checks {

// The table's Original and Translated fields (by name, regardless of case).
CheckedFields FieldsOf(const TResourceTable& table);

struct RowFindings {
  std::size_t position;  // 0-based, in the view
  text::Text resFile;    // as Text, like FieldText reads it
  text::Text resId;
  Findings findings;
};

// The findings of every row of the view, in view order, rows as posted; rows
// without findings are left out. With `sources`, stale translations are found too,
// and obsolete ones name the Original they were made against. Beside each row's own
// checks: "inconsistent" against every row of the table, and "unchanged" for single
// words when the translations are in another script (consistency.h).
std::vector<RowFindings> CheckTable(const TResourceTable& table, std::shared_ptr<RowSources> sources = nullptr);

// The progress of the rows of the view, and of every row whatever the filter.
Progress CountView(const TResourceTable& table, FindingsCache& cache);
Progress CountTable(const TResourceTable& table, FindingsCache& cache);

}  // namespace editor::checks
