/*
 * Holds a table's rows and shows them through an ordered, possibly filtered view with one current
 * row. Typed values gather in the pending arrays while state_ is Edit or Insert and reach rows_
 * only when posted; moves, saves and filter changes post or cancel them first. A post or delete
 * brings rows_, view_, the lookup when there is one and the recorder into step before observers
 * hear of it. Positions count rows of the view, while a RowId names a slot in rows_ whatever the
 * order or filter.
 */
#include "editor/table/resource_table.h"

#include <algorithm>

#include "editor/table/stored_text.h"
#include "editor/table/table_file_reader.h"
#include "editor/table/table_file_writer.h"
#include "platform/failures.h"

namespace editor {
namespace {

[[noreturn]] void Refuse(const char* message) { throw platform::EDatabaseError(message); }

constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kReadOnly = "Cannot modify a read-only dataset";

}  // namespace

// The view keeps a pointer to order_, so a new order is assigned into that same member and never
// put elsewhere.
TResourceTable::TResourceTable() : order_(rows_, {}) { view_.SetOrder(&order_); }

TResourceTable::~TResourceTable() = default;

// ---- Helpers ------------------------------------------------------------------------

void TResourceTable::RequireOpen() const {
  if (!open_) Refuse("Cannot perform this operation on a closed dataset");
}

// Calls made while views are suspended are dropped, not queued; ResumeViews makes up for them with
// one ViewReset.
template <typename Call>
void TResourceTable::Tell(Call call) {
  if (suspended_ > 0 || observers_.empty()) return;
  std::vector<TableViewObserver*> observers = observers_;  // an observer may detach itself
  for (TableViewObserver* observer : observers) call(*observer);
}

void TResourceTable::TellViewReset() {
  Tell([](TableViewObserver& o) { o.ViewReset(); });
}

void TResourceTable::RaiseAfterScroll() {
  if (afterScroll_) afterScroll_();
}

// A null field leaves its element of the image as it was constructed, since only fields with a
// value are read.
RowImage TResourceTable::ImageOf(RowId row) const {
  RowImage image(fields_.Count());
  for (std::size_t f = 0; f < image.size(); ++f) {
    if (FieldValue value = rows_.Get(row, f)) image[f] = ReadValue(*value, fields_[f].width);
  }
  return image;
}

void TResourceTable::MoveAndTell() {
  Tell([](TableViewObserver& o) { o.CurrentRowChanged(); });
  RaiseAfterScroll();
}

// The current row is in the view whenever the view has rows and none is being
// inserted; every change of the view keeps it so.
ViewOrder::Cursor TResourceTable::CurrentCursor() const {
  // Needs current_ to be set. The cursor is kept together with the view version it was taken at,
  // so the row is located again only after the view has changed or SetCurrent has named another
  // row.
  if (cursorVersion_ != view_.Version()) {
    cursor_ = view_.Locate(*current_);
    cursorVersion_ = view_.Version();
  }
  return cursor_;
}

void TResourceTable::SetCurrentAt(ViewOrder::Cursor cursor) {
  current_ = view_.RowAt(cursor);
  cursor_ = cursor;
  cursorVersion_ = view_.Version();
}

void TResourceTable::SetCurrent(RowId row) {
  current_ = row;
  // No cursor is known for a row named by its id, so the version is set to a value that makes the
  // next CurrentCursor locate it. SetCurrentAt, which is given a cursor, avoids that search.
  cursorVersion_ = ~std::uint64_t{0};
}

void TResourceTable::SortRows(std::vector<RowId>& rows) const {
  // Tables saved in their key order come back in it: checking is cheaper than sorting.
  if (!order_.IsSorted(rows)) order_.Sort(rows);
}

void TResourceTable::ApplyFilter(const FilterExpression& filter) {
  // The next Lookup builds it again. Install counts on this, as it has just replaced the rows and
  // field widths that the old lookup was made from.
  lookup_.reset();
  const bool expressionLimits = !filter.LetsAllThrough();
  // Set for any condition, even one that every row passes. While it is false the view holds every
  // live row, which SaveToXml and Lookup rely on.
  filterLimitsView_ = expressionLimits || rowCondition_;
  std::vector<RowId> rows;
  rows.reserve(filterLimitsView_ ? 0 : rows_.LiveCount());
  // Deleted rows leave slots that are not live, so the walk covers SlotCount and not LiveCount.
  for (RowId row = 0; row < rows_.SlotCount(); ++row) {
    if (rows_.IsLive(row) && (!expressionLimits || filter.Matches(rows_, row)) &&
        (!rowCondition_ || rowCondition_(rows_, row))) {
      rows.push_back(row);
    }
  }
  SortRows(rows);
  view_.Assign(rows, rows_.SlotCount());
  // The current row may have left the view: the first row takes its place, so that
  // views told of the change find a current row in it.
  if (view_.Empty()) {
    current_.reset();
  } else if (!current_ || !view_.Contains(*current_)) {
    SetCurrentAt(view_.First());
  }
  Tell([](TableViewObserver& o) { o.ViewReset(); });
}

void TResourceTable::ClearPending() {
  for (std::string& value : pending_) value.clear();
  assigned_.assign(fields_.Count(), false);
  nulled_.assign(fields_.Count(), false);
}

// An assigned field's pending value: null when SetFieldNull assigned it.
FieldValue TResourceTable::PendingValue(std::size_t field) const {
  // Null and empty text both leave pending_ empty; only nulled_ tells them apart.
  if (nulled_[field]) return std::nullopt;
  return std::string_view(pending_[field]);
}

bool TResourceTable::AnyAssigned() const {
  return std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end();
}

// True when posting the pending edit gives `field` a value other than it holds.
bool TResourceTable::Changes(std::size_t field) const {
  if (!assigned_[field]) return false;
  FieldValue stored = rows_.Get(*current_, field);
  // Both sides are optionals, so empty text assigned over a null counts as a change, while typing
  // the stored text again does not.
  return stored != PendingValue(field);
}

FieldValue TResourceTable::CurrentValue(std::size_t field) const {
  if (state_ != RowState::Browse && assigned_[field]) return PendingValue(field);
  // During an insert current_ still names the row that was current before it. Without the test for
  // Insert, unassigned fields of the new row would show that row's values instead of null.
  if (state_ == RowState::Insert || !current_) return std::nullopt;
  return rows_.Get(*current_, field);
}

FieldValue TResourceTable::ViewValue(std::size_t position, std::size_t field) const {
  RequireOpen();
  if (position >= view_.Size() || field >= fields_.Count()) {
    throw platform::EDatabaseError("Row " + std::to_string(position) + ", field " + std::to_string(field) +
                                   " lies outside the view");
  }
  RowId row = view_.RowAt(view_.CursorAt(position));
  // The row being edited shows its pending values before they are posted. A row being inserted has
  // no position in the view yet, so it never appears here.
  if (state_ == RowState::Edit && current_ == row && assigned_[field]) return PendingValue(field);
  return rows_.Get(row, field);
}

// ---- Opening, creating, saving ------------------------------------------------------

void TResourceTable::Install(FieldSet fields, RowStore rows) {
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  // A file that lacks an order field still opens; naming the field later fails.
  orderFields_ = ParseOrderFields(indexFieldNames_, fields_, /*skipUnknown=*/true);
  order_ = RowOrder(rows_, orderFields_);
  FilterExpression filter;
  if (filtered_) {
    try {
      filter = FilterExpression::Parse(filter_, fields_);
    } catch (...) {
      // The table is still closed at this point, because OpenFromFile closes it first and
      // CreateEmpty refuses an open one. A filter that does not fit the new fields therefore
      // leaves it closed and without rows.
      fields_ = FieldSet();
      rows_.Clear();
      throw;
    }
  }
  pending_.assign(fields_.Count(), std::string());
  assigned_.assign(fields_.Count(), false);
  nulled_.assign(fields_.Count(), false);
  state_ = RowState::Browse;
  // Set before ApplyFilter, whose ViewReset may lead observers to read the view through methods
  // that require an open table.
  open_ = true;
  // An id from the former rows could also exist among the new ones; without the reset ApplyFilter
  // might keep it instead of taking the first row.
  current_.reset();
  ApplyFilter(filter);
  atEnd_ = view_.Empty();
  atStart_ = true;
}

// Closing comes before reading, so a file that cannot be read leaves the table closed and not on
// its former content.
void TResourceTable::OpenFromFile(const std::string& path) {
  Close();
  TableFileContent content = ReadTableFile(path);
  Install(std::move(content.fields), std::move(content.rows));
}

void TResourceTable::CreateEmpty() {
  if (open_) Refuse("Cannot perform this operation on an open dataset");
  FieldSet fields = FieldSet::ResourceFields();
  RowStore rows(fields.Count());
  Install(std::move(fields), std::move(rows));
}

void TResourceTable::SaveToXml(const std::string& path) {
  RequireOpen();
  // Pending values go into the file too, as they are posted before the rows are listed.
  PostFirst();
  std::vector<RowId> order;
  // A filter must not drop rows from the file: when the view is limited, the live rows are taken
  // straight from rows_ in slot order.
  if (!filterLimitsView_) {
    order = view_.Rows();  // every row, and in the order the next open will want
  } else {
    order.reserve(rows_.LiveCount());
    for (RowId row = 0; row < rows_.SlotCount(); ++row) {
      if (rows_.IsLive(row)) order.push_back(row);
    }
  }
  WriteTableFile(path, fields_, rows_, order);
}

// A pending edit is discarded, not posted. The filter text, filtered_, the row condition and the
// index field names are kept, and the next Install applies them.
void TResourceTable::Close() {
  if (!open_) return;
  open_ = false;
  lookup_.reset();
  view_.Clear();
  rows_.Clear();
  fields_ = FieldSet();
  orderFields_.clear();
  order_ = RowOrder(rows_, {});
  current_.reset();
  state_ = RowState::Browse;
  pending_.clear();
  assigned_.clear();
  nulled_.clear();
  beforeInsert_.reset();
  atEnd_ = atStart_ = true;
  filterLimitsView_ = false;
  Tell([](TableViewObserver& o) { o.ViewReset(); });
}

// ---- Fields -------------------------------------------------------------------------

TResourceTable::Text TResourceTable::FieldName(std::size_t field) const { return StoredToText(fields_[field].name); }

std::size_t TResourceTable::FieldIndex(std::string_view name) const {
  RequireOpen();
  return fields_.IndexOf(name);
}

// ---- Order and filter ---------------------------------------------------------------

void TResourceTable::SetIndexFieldNames(std::string_view text) {
  if (text == indexFieldNames_) return;
  if (open_) {
    // Parsed before order_ and the view are touched, so a refused text leaves the present order in
    // force.
    orderFields_ = ParseOrderFields(text, fields_, /*skipUnknown=*/false);
    order_ = RowOrder(rows_, orderFields_);
    // Only the order changes: the same members are sorted again without asking the filter, and the
    // current row and any pending edit stay.
    std::vector<RowId> rows = view_.Members();
    SortRows(rows);
    view_.Assign(rows, rows_.SlotCount());
    Tell([](TableViewObserver& o) { o.ViewReset(); });
  }
  indexFieldNames_ = text;
}

void TResourceTable::SetFilter(std::string_view text) {
  // The same text does not filter again, so rows that were posted since and fail the filter remain
  // in the view.
  if (text == filter_) return;
  if (open_ && filtered_) {
    FilterExpression filter = FilterExpression::Parse(text, fields_);  // refused: nothing changes
    // Posted after the parse and before the view is rebuilt, so the row just posted is judged by
    // the new filter.
    PostFirst();
    ApplyFilter(filter);
    filter_ = text;
    MoveToFirst();
    return;
  }
  // While the table is closed or the filter is off, the text is kept unparsed; a fault in it shows
  // only when SetFiltered, SetRowCondition or Install parses it.
  filter_ = text;
}

void TResourceTable::SetFiltered(bool on) {
  if (on == filtered_) return;
  if (open_) {
    FilterExpression filter;
    if (on) filter = FilterExpression::Parse(filter_, fields_);  // refused: stays off
    PostFirst();
    // ApplyFilter applies any row condition it finds, so it has to go first for all rows to come
    // back.
    if (!on) rowCondition_ = nullptr;
    ApplyFilter(filter);
    filtered_ = on;
    MoveToFirst();
    return;
  }
  filtered_ = on;
  if (!on) rowCondition_ = nullptr;
}

void TResourceTable::SetRowCondition(RowCondition condition) {
  if (!condition && !rowCondition_) return;
  // Giving a condition also turns filtered_ on, which brings a filter text set earlier into force.
  // Taking the condition away leaves filtered_ as it is; SetFiltered(false) turns off both.
  const bool on = filtered_ || condition;
  if (open_) {
    FilterExpression filter;
    if (on) filter = FilterExpression::Parse(filter_, fields_);  // refused: nothing changes
    PostFirst();
    rowCondition_ = std::move(condition);
    ApplyFilter(filter);
    filtered_ = on;
    MoveToFirst();
    return;
  }
  rowCondition_ = std::move(condition);
  filtered_ = on;
}

// ---- Lookup -------------------------------------------------------------------------

void TResourceTable::EnsureLookup() {
  // Built on first need and dropped by ApplyFilter and Close. If the table lacks ResFile or ResID
  // it stays null, and Lookup then finds nothing.
  if (lookup_) return;
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  if (!fileField || !idField) return;
  lookup_ =
      std::make_unique<LookupCursor>(rows_, *fileField, fields_[*fileField].width, *idField, fields_[*idField].width);
}

std::optional<RowId> TResourceTable::Lookup(std::string_view file, std::string_view id) {
  EnsureLookup();
  if (!lookup_) return std::nullopt;
  // The keys go through the same AssignedValue as text set into a field, so they are compared in
  // the form in which the table holds them.
  std::string fileKey = AssignedValue(file, fields_[lookup_->FileField()].width);
  std::string idKey = AssignedValue(id, fields_[lookup_->IdField()].width);
  std::function<bool(RowId)> inView;
  // A row hidden by the filter counts as not found. With an unlimited view the function stays
  // empty and spares a check per row.
  if (filterLimitsView_) inView = [this](RowId row) { return view_.Contains(row); };
  return lookup_->Find(fileKey, idKey, inView);
}

// A failure while posting or searching is reported as not found. MoveAndTell stands outside the
// try, so what observers or the scroll handler throw still reaches the caller. Even a search that
// finds nothing has posted the pending edit.
bool TResourceTable::FindRow(std::string_view file, std::string_view id) {
  try {
    if (!open_) return false;
    PostFirst();
    std::optional<RowId> found = Lookup(file, id);
    if (!found) return false;
    SetCurrent(*found);
    atEnd_ = atStart_ = false;
  } catch (const std::exception&) {
    return false;
  }
  MoveAndTell();
  return true;
}

bool TResourceTable::MoveToRow(RowId row) {
  RequireOpen();
  PostFirst();
  if (!view_.Contains(row)) return false;
  SetCurrent(row);
  atEnd_ = atStart_ = false;
  MoveAndTell();
  return true;
}

// ---- Editing ------------------------------------------------------------------------

void TResourceTable::BeginEdit() {
  RequireOpen();
  // A second call during an edit or insert returns here and keeps the values assigned so far.
  if (state_ != RowState::Browse) return;
  if (view_.Empty()) {
    BeginInsert();
    return;
  }
  if (readOnly_) Refuse(kReadOnly);
  state_ = RowState::Edit;
  ClearPending();
  Tell([](TableViewObserver& o) { o.CurrentRowChanged(); });
}

void TResourceTable::BeginInsert() {
  RequireOpen();
  PostFirst();
  if (readOnly_) Refuse(kReadOnly);
  // current_ itself is left alone. What is remembered here lets CancelRow put back both the row
  // and the end marks.
  beforeInsert_ = current_;
  beforeInsertAtEnd_ = atEnd_;
  beforeInsertAtStart_ = atStart_;
  state_ = RowState::Insert;
  ClearPending();
  atEnd_ = atStart_ = false;
  MoveAndTell();
}

void TResourceTable::SetFieldText(std::string_view field, std::string_view text) {
  RequireOpen();
  std::size_t index = fields_.IndexOf(field);
  if (state_ == RowState::Browse) Refuse(kNotEditing);
  pending_[index] = AssignedValue(text, fields_[index].width);
  assigned_[index] = true;
  nulled_[index] = false;
  // Makes the test of Tell beforehand, so the position is not worked out when nobody listens. An
  // insert tells nothing here, since its row has no position until it is posted.
  if (state_ == RowState::Edit && suspended_ == 0 && !observers_.empty()) {
    std::size_t position = view_.PositionOf(CurrentCursor());
    Tell([position](TableViewObserver& o) { o.RowChanged(position); });
  }
}

void TResourceTable::SetFieldNull(std::string_view field) {
  RequireOpen();
  std::size_t index = fields_.IndexOf(field);
  if (state_ == RowState::Browse) Refuse(kNotEditing);
  pending_[index].clear();
  assigned_[index] = true;
  nulled_[index] = true;
  if (state_ == RowState::Edit && suspended_ == 0 && !observers_.empty()) {
    std::size_t position = view_.PositionOf(CurrentCursor());
    Tell([position](TableViewObserver& o) { o.RowChanged(position); });
  }
}

// Null reads as empty text here; FieldIsNull tells the two apart.
TResourceTable::Text TResourceTable::FieldText(std::string_view field) const {
  RequireOpen();
  std::size_t index = fields_.IndexOf(field);
  FieldValue value = CurrentValue(index);
  return value ? ReadValue(*value, fields_[index].width) : Text();
}

bool TResourceTable::FieldIsNull(std::string_view field) const {
  RequireOpen();
  return !CurrentValue(fields_.IndexOf(field)).has_value();
}

void TResourceTable::PostRow() {
  RequireOpen();
  if (state_ == RowState::Browse) Refuse(kNotEditing);
  if (state_ == RowState::Insert) {
    PostInsert();
  } else {
    PostEdit();
  }
}

void TResourceTable::PostInsert() {
  std::vector<FieldValue> values(fields_.Count());
  for (std::size_t f = 0; f < values.size(); ++f) {
    if (assigned_[f]) values[f] = PendingValue(f);
  }
  // The values are views into pending_, so ClearPending may run only after the row has been added.
  // Fields that were not assigned go in as null.
  RowId row = rows_.Add(values);
  if (recorder_) recorder_->RowAdded(ImageOf(row));
  view_.Add(row);  // joins the view whether or not it passes a filter
  if (lookup_) lookup_->Add(row);
  state_ = RowState::Browse;
  ClearPending();
  beforeInsert_.reset();
  // Comes after view_.Add, because CurrentCursor below has to find the row in the view.
  SetCurrent(row);
  atEnd_ = atStart_ = false;
  if (suspended_ == 0 && !observers_.empty()) {
    std::size_t position = view_.PositionOf(CurrentCursor());
    Tell([position](TableViewObserver& o) {
      o.RowInserted(position);
      o.CurrentRowChanged();
    });
  }
}

void TResourceTable::PostEdit() {
  RowId row = *current_;
  bool reorder = false, rekey = false, changes = false;
  for (std::size_t f = 0; f < fields_.Count(); ++f) {
    if (!Changes(f)) continue;
    changes = true;
    if (order_.UsesField(f)) reorder = true;
    if (lookup_ && lookup_->IndexesField(f)) rekey = true;
  }
  bool telling = suspended_ == 0 && !observers_.empty();
  // Taken before the row leaves the view, since its old position cannot be found afterwards.
  std::size_t oldPosition = telling ? view_.PositionOf(CurrentCursor()) : 0;
  // An edit that assigns only the values already held writes nothing and gives the recorder
  // nothing, though observers are still told.
  if (changes) {
    RowImage before;
    if (recorder_) before = ImageOf(row);
    std::vector<FieldValue> values(fields_.Count());
    for (std::size_t f = 0; f < values.size(); ++f) {
      // Replace is given the whole row, so fields that were not assigned are passed with their
      // stored values.
      values[f] = assigned_[f] ? PendingValue(f) : rows_.Get(row, f);
    }
    // The view and the lookup place a row by its values. It has to leave them while rows_ still
    // holds the old values and join again once the new ones are in.
    if (reorder) view_.Erase(row);
    if (rekey) lookup_->Remove(row);
    rows_.Replace(row, values);
    if (reorder) view_.Add(row);
    if (rekey) lookup_->Add(row);
    if (recorder_) recorder_->RowEdited(std::move(before), ImageOf(row));
  }
  state_ = RowState::Browse;
  ClearPending();
  if (telling) {
    std::size_t newPosition = view_.PositionOf(CurrentCursor());
    Tell([&](TableViewObserver& o) {
      // The new position is counted without the old entry, so observers must apply the removal
      // first: a row going from 2 to 5 is told as removed at 2, then inserted at 5.
      if (reorder) {
        o.RowRemoved(oldPosition);
        o.RowInserted(newPosition);
      } else {
        o.RowChanged(newPosition);
      }
      o.CurrentRowChanged();
    });
  }
}

void TResourceTable::CancelRow() {
  // Unlike PostRow, this quietly does nothing on a closed table or when no edit is under way.
  if (!open_ || state_ == RowState::Browse) return;
  if (state_ == RowState::Edit) {
    state_ = RowState::Browse;
    ClearPending();
    // Observers were shown the pending values as they were set, so they have to read the stored
    // ones again.
    if (suspended_ == 0 && !observers_.empty()) {
      std::size_t position = view_.PositionOf(CurrentCursor());
      Tell([position](TableViewObserver& o) {
        o.RowChanged(position);
        o.CurrentRowChanged();
      });
    }
    return;
  }
  state_ = RowState::Browse;
  ClearPending();
  // There is no earlier row if the insert began in an empty view; the first row is taken if one
  // has appeared since, otherwise none.
  if (beforeInsert_ && view_.Contains(*beforeInsert_)) {
    SetCurrent(*beforeInsert_);
  } else if (!view_.Empty()) {
    SetCurrentAt(view_.First());
  } else {
    current_.reset();
  }
  beforeInsert_.reset();
  atEnd_ = beforeInsertAtEnd_ || view_.Empty();
  atStart_ = beforeInsertAtStart_ || view_.Empty();
  MoveAndTell();
}

void TResourceTable::DeleteRow() {
  RequireOpen();
  // The new row is not in the table yet, so deleting it amounts to cancelling the insert.
  if (state_ == RowState::Insert) {
    CancelRow();
    return;
  }
  if (view_.Empty()) Refuse("Cannot perform this operation on an empty dataset");
  if (readOnly_) Refuse(kReadOnly);
  if (state_ == RowState::Edit) {
    state_ = RowState::Browse;  // the row goes, and its pending edit with it
    ClearPending();
  }
  RowId row = *current_;
  std::size_t position = view_.PositionOf(CurrentCursor());
  RowImage removed;
  // The image, the lookup and the view all need the row's values, so rows_.Remove comes after
  // them.
  if (recorder_) removed = ImageOf(row);
  if (lookup_) lookup_->Remove(row);
  view_.Erase(row);
  rows_.Remove(row);
  if (recorder_) recorder_->RowDeleted(removed, position);
  if (view_.Empty()) {
    current_.reset();
    atEnd_ = atStart_ = true;
  } else {
    // The row that followed takes the place of the deleted one. After deleting position 4 of five
    // rows, min(4, 3) makes the new last row current.
    SetCurrentAt(view_.CursorAt(std::min(position, view_.Size() - 1)));
    atEnd_ = atStart_ = false;
  }
  Tell([position](TableViewObserver& o) { o.RowRemoved(position); });
  MoveAndTell();
}

void TResourceTable::PostFirst() {
  if (state_ == RowState::Browse) return;
  // An edit or insert in which no field was assigned is cancelled, so leaving an untouched new row
  // adds no empty row.
  if (AnyAssigned()) {
    PostRow();
  } else {
    CancelRow();
  }
}

// ---- Walking ------------------------------------------------------------------------

void TResourceTable::MoveToFirst() {
  RequireOpen();
  PostFirst();
  if (view_.Empty()) {
    current_.reset();
    // With atEnd_ set at once, a walk that runs until the end mark makes no pass over an empty
    // view.
    atEnd_ = true;
  } else {
    SetCurrentAt(view_.First());
    atEnd_ = false;
  }
  atStart_ = true;
  MoveAndTell();
}

void TResourceTable::MoveToNext() {
  RequireOpen();
  PostFirst();
  // Tested after posting, because a post or cancel can change the end marks. The mark is set by
  // the step that fails, not on reaching the last row: from the first of three rows two steps
  // move, and the third sets atEnd_ and stays on the last row.
  if (atEnd_) return;
  if (view_.Empty()) {
    atEnd_ = true;
  } else {
    ViewOrder::Cursor cursor = CurrentCursor();
    if (view_.Next(cursor)) {
      SetCurrentAt(cursor);
      atStart_ = false;
      // Walks read every row they pass: fetch the rows a little ahead.
      ViewOrder::Cursor ahead = cursor;
      for (int step = 0; step < 8 && view_.Next(ahead); ++step) {
        // At step 3 the cursor is four rows ahead, and after the loop eight. The slot of a row is
        // thus asked for four moves before the row itself.
        if (step == 3) rows_.Prefetch(view_.RowAt(ahead));
      }
      rows_.PrefetchSlot(view_.RowAt(ahead));
    } else {
      atEnd_ = true;
    }
  }
  MoveAndTell();
}

void TResourceTable::MoveToPrior() {
  RequireOpen();
  PostFirst();
  if (atStart_) return;
  if (view_.Empty()) {
    atStart_ = true;
  } else {
    ViewOrder::Cursor cursor = CurrentCursor();
    if (view_.Prior(cursor)) {
      SetCurrentAt(cursor);
      atEnd_ = false;
    } else {
      atStart_ = true;
    }
  }
  MoveAndTell();
}

void TResourceTable::MoveToLast() {
  RequireOpen();
  PostFirst();
  if (view_.Empty()) {
    current_.reset();
    atEnd_ = atStart_ = true;
  } else {
    SetCurrentAt(view_.Last());
    // The end mark stays off on the last row; only a further MoveToNext sets it.
    atEnd_ = atStart_ = false;
  }
  MoveAndTell();
}

void TResourceTable::MoveToPosition(std::size_t position) {
  RequireOpen();
  if (view_.Empty()) return;
  // Being there already posts nothing and tells nothing, so an edit under way goes on. Positions
  // past the end mean the last row: 7 in a view of five rows becomes 4.
  if (state_ == RowState::Browse && CurrentPosition() == std::min(position, view_.Size() - 1)) return;
  PostFirst();
  // Posting can add or move rows and calls observers, so the view is measured again before the
  // position is used.
  if (view_.Empty()) return;
  SetCurrentAt(view_.CursorAt(std::min(position, view_.Size() - 1)));
  atEnd_ = atStart_ = false;
  MoveAndTell();
}

int TResourceTable::RowNumber() const {
  std::optional<std::size_t> position = CurrentPosition();
  // Counts from 1, and gives -1 when the table is closed, empty or inserting.
  return position ? static_cast<int>(*position + 1) : -1;
}

int TResourceTable::RowCount() const { return open_ ? static_cast<int>(view_.Size()) : 0; }

std::optional<std::size_t> TResourceTable::CurrentPosition() const {
  // An insert has to be ruled out by itself, as current_ then still names the row before it.
  if (!open_ || state_ == RowState::Insert || !current_ || view_.Empty()) return std::nullopt;
  return view_.PositionOf(CurrentCursor());
}

std::optional<RowId> TResourceTable::CurrentRowId() const {
  if (!open_ || state_ == RowState::Insert || !current_ || view_.Empty()) return std::nullopt;
  return current_;
}

TResourceTable::Text TResourceTable::ViewFieldText(std::size_t position, std::size_t field) const {
  FieldValue value = ViewValue(position, field);
  return value ? ReadValue(*value, fields_[field].width) : Text();
}

bool TResourceTable::ViewFieldIsNull(std::size_t position, std::size_t field) const {
  return !ViewValue(position, field).has_value();
}

// ---- Stored values --------------------------------------------------------------------

RowId TResourceTable::ViewRowId(std::size_t position) const {
  RequireOpen();
  if (position >= view_.Size()) {
    throw platform::EDatabaseError("Row " + std::to_string(position) + " lies outside the view");
  }
  return view_.RowAt(view_.CursorAt(position));
}

std::optional<std::size_t> TResourceTable::FindInView(std::size_t position, bool forward,
                                                      const std::function<bool(RowId)>& matches) const {
  if (!open_ || position >= view_.Size()) return std::nullopt;
  ViewOrder::Cursor cursor = view_.CursorAt(position);
  // The cursor moves before the first test, so the row at `position` is not tried, and the search
  // stops at the end of the view without wrapping round.
  while (forward ? view_.Next(cursor) : view_.Prior(cursor)) {
    if (matches(view_.RowAt(cursor))) return view_.PositionOf(cursor);
  }
  return std::nullopt;
}

void TResourceTable::ForEachInView(const std::function<void(RowId)>& visit) const {
  if (!open_ || view_.Empty()) return;
  ViewOrder::Cursor cursor = view_.First();
  // The body runs before the first step, which is why an empty view returns above. `visit` must
  // not change the view, because the cursor is not located again between rows.
  do {
    visit(view_.RowAt(cursor));
  } while (view_.Next(cursor));
}

// ---- Views --------------------------------------------------------------------------

void TResourceTable::SuspendViews() { ++suspended_; }

void TResourceTable::ResumeViews() {
  if (suspended_ == 0) return;
  // Suspensions nest: after two SuspendViews only the second ResumeViews tells observers. A resume
  // without a suspension is ignored above.
  if (--suspended_ == 0) Tell([](TableViewObserver& o) { o.ViewReset(); });
}

void TResourceTable::AddObserver(TableViewObserver* observer) {
  // An observer added twice is kept once, so it hears each change once and a single RemoveObserver
  // detaches it.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TResourceTable::RemoveObserver(TableViewObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace editor
