// TResourceTable's bulk work: a whole file's strings merged into a column in one
// step (the store's merge, store/column_merge.h, behind the guards, the view's
// update and the notifications), a column emptied, the view read in a walk without
// a move per row. Each gives the outcome of the row-at-a-time operations it stands
// for, at a fraction of their cost.
#include <algorithm>
#include <cstring>
#include <deque>

#include "editor/table/resource_table.h"
#include "editor/table/store/column_merge.h"
#include "editor/table/stored_text.h"
#include "editor/table/row_prefetch.h"
#include "platform/failures.h"
#include "text/utf8.h"

namespace editor {

bool TResourceTable::CanMergeInBulk(std::size_t column) const {
  // Anything out of the ordinary goes the string-by-string way, which also raises
  // the failures exactly where that way raises them.
  if (state_ != RowState::Browse || readOnly_ || filterLimitsView_) return false;
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  return fileField && idField && column != *fileField && column != *idField;
}

std::optional<MergeWidths> TResourceTable::WidthsForMerge(std::string_view column) const {
  if (!open_) return std::nullopt;
  std::optional<std::size_t> field = fields_.Find(TextToStored(column));
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  if (!field || !fileField || !idField) return std::nullopt;
  return MergeWidths{fields_[*fileField].width, fields_[*idField].width, fields_[*field].width};
}

std::optional<MergePlan::Layout> TResourceTable::LayoutForMerge(std::size_t column) const {
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  if (!fileField || !idField) return std::nullopt;
  return MergePlan::Layout{fields_.Count(), *fileField, *idField, column};
}

std::shared_ptr<const MergePlan> TResourceTable::PlanMerges(std::span<const std::string_view> files,
                                                           std::string_view column) {
  const std::optional<MergeWidths> widths = WidthsForMerge(column);
  if (!widths) return nullptr;
  return editor::PlanMerges(rows_, *LayoutForMerge(fields_.IndexOf(column)), *widths, files);
}

std::shared_ptr<PreparedStrings> TResourceTable::PrepareMerge(const std::shared_ptr<const MergePlan>& plan,
                                                              std::size_t file,
                                                              std::span<const MergedString> strings) {
  return std::make_shared<PreparedStrings>(plan, file, strings);
}

void TResourceTable::MergeOneByOne(std::string_view file, std::span<const MergedString> strings,
                                   std::string_view column) {
  for (const MergedString& s : strings) {
    if (FindRow(file, s.id)) {
      BeginEdit();
      SetFieldText(column, s.value);
    } else {
      BeginInsert();
      SetFieldText("ResFile", file);
      SetFieldText("ResID", s.id);
      SetFieldText(column, s.value);
    }
    PostRow();
  }
}

void TResourceTable::MergeColumn(std::string_view file, std::span<const MergedString> strings,
                                 std::string_view column) {
  RequireOpen();
  const std::string_view files[] = {file};
  std::shared_ptr<const MergePlan> plan = strings.size() < 2 ? nullptr : PlanMerges(files, column);
  if (!plan) {
    MergeOneByOne(file, strings, column);
    return;
  }
  PreparedStrings prepared(std::move(plan), 0, strings);
  MergeColumn(prepared, column);
}

void TResourceTable::MergeColumn(PreparedStrings& prepared, std::string_view column) {
  RequireOpen();
  const std::span<const MergedString> strings = prepared.Strings();
  if (strings.empty()) return;
  const std::optional<std::size_t> field = fields_.Find(TextToStored(column));
  const MergePlan* plan = prepared.Plan();
  // Anything out of the ordinary goes the string-by-string way, which also raises the
  // failures exactly where that way raises them; so do strings prepared for other
  // fields or widths.
  if (!field || !CanMergeInBulk(*field) || strings.size() == 1 || !plan || plan->widths != WidthsForMerge(column) ||
      plan->layout != LayoutForMerge(*field)) {
    MergeOneByOne(prepared.File(), strings, column);
    return;
  }
  EnsureLookup();
  const MergeOutcome outcome = MergeStrings(rows_, *lookup_, prepared, order_.UsesField(*field));
  view_.AddRun(outcome.firstNew, outcome.added);
  view_.Requeue(outcome.changed);
  if (outcome.anyChange) TellViewReset();
  // The last string goes the ordinary way, so that the current row, the state and
  // the AfterScroll it raises are exactly that path's.
  MergeOneByOne(prepared.File(), strings.last(1), column);
  MergeEnded(rows_, prepared);
}

void TResourceTable::ClearColumn(std::string_view column) {
  RequireOpen();
  PostFirst();
  const std::size_t field = fields_.IndexOf(column);
  if (readOnly_) throw platform::EDatabaseError("Cannot modify a read-only dataset");
  const bool reorders = order_.UsesField(field);
  const bool rekey = lookup_ && lookup_->IndexesField(field);
  std::vector<RowId> moved;
  bool changed = false;
  for (RowId row = 0; row < rows_.SlotCount(); ++row) {
    if (!rows_.IsLive(row) || !rows_.Get(row, field)) continue;
    if (rekey) lookup_->Remove(row);
    rows_.ClearField(row, field);
    if (reorders && view_.Contains(row)) moved.push_back(row);
    changed = true;
  }
  view_.Requeue(moved);
  if (changed) TellViewReset();
}

bool TResourceTable::BeginWalk() {
  RequireOpen();
  PostFirst();
  if (atEnd_) return false;
  if (view_.Empty() || !current_) {
    atEnd_ = true;  // an empty view, or no current row: the walk ends at once
    MoveAndTell();
    return false;
  }
  return true;
}

void TResourceTable::WalkView(std::span<const std::size_t> fields,
                              const std::function<bool(std::span<const std::string_view> values)>& visit) {
  if (!BeginWalk()) return;
  for (std::size_t f : fields) {
    if (f >= fields_.Count()) throw platform::EDatabaseError("Field " + std::to_string(f) + " not found");
  }
  std::vector<std::string_view> values(fields.size());
  std::vector<std::string> scratch(fields.size());
  ViewOrder::Cursor cursor = CurrentCursor();
  ViewPrefetch ahead(view_, rows_, cursor);
  bool stepped = false;
  for (;;) {
    const RowId row = view_.RowAt(cursor);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      values[k] = ReadValueView(rows_.Get(row, fields[k]), fields_[fields[k]].width, scratch[k]);
    }
    if (!visit(values)) break;
    stepped = true;
    if (!view_.Next(cursor)) {
      atEnd_ = true;
      break;
    }
    SetCurrentAt(cursor);
    atStart_ = false;
    ahead.Step();
  }
  if (stepped) MoveAndTell();
}

}  // namespace editor
