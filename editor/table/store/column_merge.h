// Merging a file's strings into a column of the rows, as one operation.
//
// MergeStrings gives the rows and the key index the outcome of the table's
// row-at-a-time path for every string but the last: as if, for each string in
// order, FindRow(file, id) had been followed by BeginEdit, SetFieldText(column,
// value) and PostRow when found, or by BeginInsert, SetFieldText for ResFile, ResID
// and the column, and PostRow when not, on a table whose view holds every row. The
// last string is left to the table, so that the current row, the state and the
// AfterScroll it raises are that path's own; so is the view, which the table
// updates from the outcome.
//
// How, all of it private to the store: the keys are looked up in the order of
// their hashes, which walks the key index from one end to the other; the strings
// that lead their keys find their rows, and the blocks their new values make are
// written on several threads (RowStoreAdoption) and handed to the store at once;
// the rest goes in file order. New keys are indexed in hash order again. Where the
// plan (merge_plan.h) vouches that the keys are new, nothing is looked up, and rows
// encoded ahead are taken over without a copy.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "editor/table/row_id.h"
#include "editor/table/store/key_index.h"
#include "editor/table/store/merge_plan.h"
#include "editor/table/store/prepared_strings.h"
#include "editor/table/store/row_store.h"

namespace editor {

struct MergeOutcome {
  RowId firstNew = 0;  // the new rows are firstNew .. firstNew + added - 1, in file order
  std::size_t added = 0;
  // Rows whose value in the column changed (new rows among them), when asked for.
  std::vector<RowId> changed;
  bool anyChange = false;
};

// Decides once for merges of `files`, in that order, into the field `layout.value`
// of `rows`, whose key fields and column have `widths`.
std::shared_ptr<const MergePlan> PlanMerges(RowStore& rows, const MergePlan::Layout& layout,
                                            const MergeWidths& widths, std::span<const std::string_view> files);

// Merges `strings`, prepared for a plan of this layout and of `keys`'s widths, into
// `rows`, which `keys` indexes. `listChanged`: fill MergeOutcome::changed.
MergeOutcome MergeStrings(RowStore& rows, KeyIndex& keys, PreparedStrings& strings, bool listChanged);
// Tells the plan that the table has taken the last string too: its next merge goes
// on from the rows as they are now.
void MergeEnded(const RowStore& rows, const PreparedStrings& strings);

}  // namespace editor
