// Makes a recorded step happen on the working table again (redo, replay) or takes it
// back (undo), finding each row by its key (ResFile, ResID).
//
// A row comes back the way it was: an edit restores each field's earlier value, a
// null one included, on the row itself (it keeps its place and identity); a
// deleted row comes back with all its
// values, as a row of its own, and takes its place in the table's order. Afterwards the row the step
// changed is the current row (the first one of a bulk step, whose work is done with
// the views suspended).
//
// A row a step needs that the table's filter hides is reached through `reveal`,
// which makes every row visible (the window lifts its file filter, its filter row
// and the findings filter), because the user is to see what an undo changes; a
// filter still in force after it is switched off. A step is applied whole or not at
// all: when a row it edits or removes is not there (its key gone from the table),
// what it made so far is taken back, last first (a row it put back is found by its
// key again), and the outcome counts the rows missed. Table failures propagate.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "editor/journal/change_record.h"
#include "editor/table/row_id.h"

namespace editor {
class TResourceTable;
}

namespace editor::journal {

enum class Direction { Forward, Backward };

// A value kept beside the table for each row (what its translation was made
// against), journalled as one more field after the table's own: a cell whose field
// is the table's field count. An edit hands it the row's key (after the edit) and
// the value to take (none: no value); without one, such cells are left out.
class ExtraField {
 public:
  virtual ~ExtraField() = default;
  virtual void Set(std::string_view file, std::string_view id, const Value& value) = 0;

  // What a bulk edit of one field of many rows changes of the value, told once for
  // all of them instead of row by row: `field` of each of `rows` is about to take the
  // value beside it in `values` (stored form). The value takes what those edits would
  // give it and, for each row whose value changes, hands back its index in `rows` and
  // the value before and after, in the order of `rows`. None by default.
  struct Change {
    std::size_t index = 0;
    Value before, after;
  };
  virtual std::vector<Change> ColumnEditing(std::size_t field, std::span<const RowId> rows,
                                            std::span<const std::string_view> values) {
    (void)field, (void)rows, (void)values;
    return {};
  }
};

struct ApplyOutcome {
  std::size_t applied = 0;  // the changes made
  std::size_t missed = 0;   // the rows not there; when any, nothing was applied
  bool revealed = false;  // the filter was lifted to reach a row
};

// Without `reveal`, the table's filter is switched off when a hidden row is needed.
ApplyOutcome ApplyStep(TResourceTable& table, const Step& step, Direction direction,
                       const std::function<void()>& reveal = {}, ExtraField* extra = nullptr);
// The same for a step read change by change (an undo or redo of a bulk step).
ApplyOutcome ApplyStep(TResourceTable& table, const StepReader& step, Direction direction,
                       const std::function<void()>& reveal = {}, ExtraField* extra = nullptr);

}  // namespace editor::journal
