// TResourceTable: the editor's working table of resource strings.
//
// An in-memory record set of nullable text fields (from the table file, or ResFile,
// ResID, Original and Translated when created empty) with a view (the rows that
// pass the filter, in the order of IndexFieldNames), a current row with end flags,
// row states with a pending edit, a lookup cursor for FindRow, and views that are
// told of changes unless suspended.
//
// Texts come and go as Text in the process's code page; an assignment is cut at
// its first NUL and at the field's width in bytes without splitting a character,
// and valid Text within the width reads back unchanged.
//
// "Posts first": every move, lookup, filter change and save first posts a pending
// edit, or cancels it (as CancelRow) when none of its fields was assigned.
// AfterScroll is raised where each operation says, also while views are suspended.
//
// Refusals raise EDatabaseError with these texts:
//   "Cannot perform this operation on a closed dataset"  (an operation that needs an open table)
//   "Cannot perform this operation on an open dataset"   (CreateEmpty on an open table)
//   "Cannot modify a read-only dataset"                  (edits while ReadOnly)
//   "Dataset not in edit or insert mode"                 (SetFieldText, PostRow in browse state)
//   "Field '<name>' not found"                           (a name that no field has)
//   "Cannot perform this operation on an empty dataset"  (DeleteRow on an empty view)
// A table file or filter expression the table cannot take raises EOleException.
//
// Rows posted while a filter applies stay in the view until the filter changes,
// whether they pass it or not; a posted row whose order fields changed moves to its
// place at once. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/field_set.h"
#include "editor/table/filter_expression.h"
#include "editor/table/lookup_cursor.h"
#include "editor/table/row_order.h"
#include "editor/table/row_store.h"
#include "editor/table/table_change_recorder.h"
#include "editor/table/table_view_observer.h"
#include "editor/table/view_order.h"
#include "text/code_page.h"

namespace editor {

class PreparedStrings;
struct MergeWidths;
struct NewRowLayout;

enum class RowState { Browse, Edit, Insert };

class TResourceTable {
 public:
  using Text = text::Text;

  TResourceTable();
  ~TResourceTable();
  TResourceTable(const TResourceTable&) = delete;
  TResourceTable& operator=(const TResourceTable&) = delete;

  // ---- Opening, creating, saving -------------------------------------------------
  // Closes the table, then opens it from a table file: its fields, widths and rows;
  // the stored order and filter are applied and the first row of the view becomes
  // current. On failure (EFOpenError, EReadError, EOleException) the table stays
  // closed. No AfterScroll.
  void OpenFromFile(const std::string& path);
  // Opens the table with the four resource fields and no rows. No AfterScroll.
  void CreateEmpty();
  // Posts first, then writes every row of the table (whatever the filter) to the
  // table file through a temporary file; the current row stays current.
  void SaveToXml(const std::string& path);
  // Drops rows, pending edit and lookup cursor. Order, filter and Filtered are kept.
  void Close();
  bool IsOpen() const { return open_; }

  // ---- Fields ---------------------------------------------------------------------
  std::size_t FieldCount() const { return fields_.Count(); }
  Text FieldName(std::size_t field) const;
  std::size_t FieldWidth(std::size_t field) const { return fields_[field].width; }
  // The index of the field named `name` regardless of letter case.
  std::size_t FieldIndex(std::string_view name) const;

  // ---- Order and filter -----------------------------------------------------------
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  // Sets the order ("ResFile;ResID"); a text equal to the present one, letter case
  // included, changes nothing. Does not post, move or raise AfterScroll.
  void SetIndexFieldNames(std::string_view text);
  const std::string& Filter() const { return filter_; }
  // Stores the expression; while Filtered is on it applies at once: posts first,
  // drops the lookup cursor and moves to the first row. A refused expression
  // (EOleException) leaves the old one in force.
  void SetFilter(std::string_view text);
  bool Filtered() const { return filtered_; }
  // Applies or removes the stored filter; a change posts first, drops the lookup
  // cursor and moves to the first row.
  void SetFiltered(bool on);

  // ---- Lookup ---------------------------------------------------------------------
  // Posts first, then makes the row whose ResFile and ResID equal `file` and `id`
  // exactly (both cut as an assignment cuts them) current, among the rows of the
  // view; the earliest added one when several have that key. Raises AfterScroll
  // when found. Never raises for the search itself: a search that cannot be made
  // reports false.
  bool FindRow(std::string_view file, std::string_view id);
  // Posts first, then makes `row` current when the view holds it, raising
  // AfterScroll as FindRow does; false, and nothing moves, when it does not.
  bool MoveToRow(RowId row);

  // ---- Bulk work (resource_table_bulk.cc) -------------------------------------------
  // One string of a resource file, as Text: the identifier and the text.
  struct MergedString {
    std::string_view id, value;
    // The caller vouches that both are standard UTF-8 without NUL, which under a
    // UTF-8 code page the table holds as they are, so it need not check again.
    bool strictUtf8 = false;
  };
  // Merges a whole file's strings into `column` in one step. The rows, values, cuts,
  // order, current row and state come out as if, for each string in order,
  // FindRow(file, id) had been followed by BeginEdit, SetFieldText(column, value)
  // and PostRow when found, or by BeginInsert, SetFieldText for ResFile, ResID and
  // `column`, and PostRow when not. AfterScroll is raised once, for the last
  // string, as that string's own lookup or insert raises it; views not suspended are
  // told ViewReset. Failures are those of the string-by-string path.
  void MergeColumn(std::string_view file, std::span<const MergedString> strings, std::string_view column);
  // The same for strings prepared beforehand (prepared_strings.h), on any thread,
  // with the widths WidthsForMerge gave; prepared for other widths, they are merged
  // string by string.
  void MergeColumn(const PreparedStrings& prepared, std::string_view column);
  // The widths of ResFile, ResID and `column`; none when a field is missing or the
  // table is closed.
  std::optional<MergeWidths> WidthsForMerge(std::string_view column) const;
  // Where a new row's values lie, for strings to be prepared with their rows
  // encoded; only while the table holds no rows (every string a new row), else none.
  std::optional<NewRowLayout> LayoutForNewRows(std::string_view column) const;
  // Makes room for merges of `rows` strings in all, so that they need not grow the
  // lookup index on the way; strings up to the rows held already are taken to name
  // those rows (another language of the same table). A hint, nothing else changes.
  void ReserveForMerge(std::size_t rows);
  // Posts first, then makes `column` null in every row; the current row stays. Views
  // not suspended are told ViewReset; no AfterScroll.
  void ClearColumn(std::string_view column);
  // Walks the view from the current row on as MoveToNext does, handing `visit` the
  // values of `fields` of each row, the current one first: values as FieldText
  // reads them, valid during the call. Stops at the first row `visit` refuses
  // (returns false for), which becomes current, or steps past the last row (AtEnd).
  // AfterScroll is raised once, for the last step, when at least one step was made.
  // Posts first; nothing is visited while AtEnd.
  void WalkView(std::span<const std::size_t> fields,
                const std::function<bool(std::span<const std::string_view> values)>& visit);

  // ---- Reading the view on worker threads (view_reads.cc) --------------------------
  // Posts first and puts every row of the view in its place. Until the table next
  // changes, ReadViewRange may then run on several threads at once, provided that
  // nothing else touches the table meanwhile.
  void PrepareViewReads();
  // Hands `visit` the values of `fields` of the rows at 0-based positions [begin,
  // end) of the view, in order: values as WalkView reads them, valid during the
  // call. Moves nothing and raises nothing; `end` must not pass RowCount().
  void ReadViewRange(std::size_t begin, std::size_t end, std::span<const std::size_t> fields,
                     const std::function<void(std::span<const std::string_view> values)>& visit) const;
  // Moves as a WalkView from the current row would that is refused first by the row
  // at position `stop` (none: one that steps past the last row), without reading the
  // rows between; a `stop` at or before the current row refuses it, so nothing moves.
  void WalkViewTo(std::optional<std::size_t> stop);

  // ---- Editing --------------------------------------------------------------------
  // The current row enters edit state; nothing in edit or insert state; on an empty
  // view it acts as BeginInsert.
  void BeginEdit();
  // Posts first, then starts a new row whose fields are all null; AfterScroll.
  void BeginInsert();
  void SetFieldText(std::string_view field, std::string_view text);
  // Makes the field null in the pending edit (an assignment never does: it gives
  // a text, if empty); refused and told as SetFieldText. Undo brings nulls back so.
  void SetFieldNull(std::string_view field);
  // The field of the current row, or of the pending edit; null reads as empty Text.
  Text FieldText(std::string_view field) const;
  bool FieldIsNull(std::string_view field) const;
  // Stores the pending edit; the row takes its place in the order. No AfterScroll.
  void PostRow();
  // Drops the pending edit; a dropped insert returns to the row that was current
  // and raises AfterScroll.
  void CancelRow();
  // Deletes the current row; the row after it becomes current, or the one before it
  // when it was the last. In insert state it cancels the insert. AfterScroll.
  void DeleteRow();
  RowState State() const { return state_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // ---- Walking --------------------------------------------------------------------
  // All post first. MoveToFirst and MoveToLast raise AfterScroll always;
  // MoveToNext (MoveToPrior) raises it unless AtEnd (AtStart) was already set,
  // and stepping past the last (first) row sets the flag and keeps that row current.
  void MoveToFirst();
  void MoveToNext();
  void MoveToPrior();
  void MoveToLast();
  // Makes the row at 0-based `position` of the view current (the last row for a
  // position past it); nothing when that row is current already or the view is
  // empty; otherwise as MoveToNext.
  void MoveToPosition(std::size_t position);
  // True while the view is empty and after MoveToNext stepped past the last row.
  bool AtEnd() const { return atEnd_; }
  // True while the view is empty, after MoveToFirst and after MoveToPrior stepped
  // before the first row.
  bool AtStart() const { return atStart_; }
  // The 1-based position of the current row in the view; -1 while the view is
  // empty, a row is being inserted or the table is closed.
  int RowNumber() const;
  // The number of rows in the view; a row being inserted counts from its post.
  int RowCount() const;

  // ---- Reading the view for display -----------------------------------------------
  // The 0-based position of the current row; none while the view is empty or a row
  // is being inserted.
  std::optional<std::size_t> CurrentPosition() const;
  // The id of the current row, when CurrentPosition has one; without working out
  // the position (for listeners that follow every post of a bulk command).
  std::optional<RowId> CurrentRowId() const;
  // A field of the row at 0-based `position` of the view, without moving; the
  // current row shows its pending edit. EDatabaseError for a position or field
  // outside the view.
  Text ViewFieldText(std::size_t position, std::size_t field) const;
  bool ViewFieldIsNull(std::size_t position, std::size_t field) const;

  // ---- Stored values, for checks and counts ---------------------------------------
  // A field of the row at 0-based `position` of the view as the table stores it:
  // standard UTF-8, not cut to the field's width; the current row shows its pending
  // edit; nullopt for null. EDatabaseError for a position or field outside the view.
  FieldValue ViewFieldValue(std::size_t position, std::size_t field) const { return ViewValue(position, field); }
  // The id of the row at 0-based `position` of the view; EDatabaseError outside it.
  RowId ViewRowId(std::size_t position) const;
  // Every row as posted, whatever the filter. A row keeps its id until it is removed.
  const RowStore& Rows() const { return rows_; }
  // The first position after `position` (before it, when not `forward`) whose row
  // `matches`, walking the view in order; none when no row there does.
  std::optional<std::size_t> FindInView(std::size_t position, bool forward,
                                        const std::function<bool(RowId)>& matches) const;
  // Calls `visit` with the id of every row of the view, in view order.
  void ForEachInView(const std::function<void(RowId)>& visit) const;

  // ---- A condition besides the filter expression ----------------------------------
  // While a condition is set, a row passes the filter only when it meets both the
  // expression and the condition. Setting one switches Filtered on; clearing it
  // (an empty function) leaves Filtered as it is; Filtered switched off drops it.
  // Either applies at once as a filter change does: posts first, drops the lookup
  // cursor and moves to the first row. A stored expression the table cannot take
  // (EOleException) leaves everything as it was.
  using RowCondition = std::function<bool(const RowStore& rows, RowId row)>;
  void SetRowCondition(RowCondition condition);
  bool HasRowCondition() const { return static_cast<bool>(rowCondition_); }

  // ---- Views and events -----------------------------------------------------------
  // Counted; while above zero the observers are told nothing. The ResumeViews that
  // brings the count back to zero tells them ViewReset once.
  void SuspendViews();
  void ResumeViews();
  bool ViewsSuspended() const { return suspended_ > 0; }
  void AddObserver(TableViewObserver* observer);
  void RemoveObserver(TableViewObserver* observer);
  void SetAfterScroll(std::function<void()> handler) { afterScroll_ = std::move(handler); }
  // The recorder told of every posted edit, posted insert and deletion (none: no one).
  void SetChangeRecorder(TableChangeRecorder* recorder) { recorder_ = recorder; }
  TableChangeRecorder* ChangeRecorder() const { return recorder_; }

 private:
  void RequireOpen() const;
  void Install(FieldSet fields, RowStore rows);
  void ApplyFilter(const FilterExpression& filter);
  void SortRows(std::vector<RowId>& rows) const;
  void PostFirst();
  void PostInsert();
  void PostEdit();
  void ClearPending();
  bool AnyAssigned() const;
  FieldValue PendingValue(std::size_t field) const;
  bool Changes(std::size_t field) const;
  FieldValue CurrentValue(std::size_t field) const;
  FieldValue ViewValue(std::size_t position, std::size_t field) const;
  std::optional<RowId> Lookup(std::string_view file, std::string_view id);
  void EnsureLookup();
  bool CanMergeInBulk(std::size_t column) const;
  void MergeOneByOne(std::string_view file, std::span<const MergedString> strings, std::string_view column);
  // MergeColumn's way for strings whose keys no row holds, their rows encoded ahead
  // and adopted as `slab`: all new rows at once.
  void MergeNewKeys(const PreparedStrings& prepared, std::size_t field, std::uint32_t slab, std::string_view column);
  // What a walk (WalkView, WalkViewTo) does first: posts, and steps past the end of an
  // empty view. False when there is nothing to walk.
  bool BeginWalk();

  ViewOrder::Cursor CurrentCursor() const;
  void SetCurrentAt(ViewOrder::Cursor cursor);
  void SetCurrent(RowId row);
  void MoveAndTell();  // tells the views of a move and raises AfterScroll
  void TellViewReset();
  void RaiseAfterScroll();
  RowImage ImageOf(RowId row) const;
  template <typename Call>
  void Tell(Call call);

  bool open_ = false;
  bool readOnly_ = false;
  FieldSet fields_;
  RowStore rows_;
  std::vector<std::size_t> orderFields_;
  RowOrder order_;
  mutable ViewOrder view_;  // places waiting rows when positions are asked for
  std::unique_ptr<LookupCursor> lookup_;

  std::string indexFieldNames_ = "ResFile;ResID";
  std::string filter_;
  bool filtered_ = false;
  RowCondition rowCondition_;
  bool filterLimitsView_ = false;

  std::optional<RowId> current_;
  mutable ViewOrder::Cursor cursor_;
  mutable std::uint64_t cursorVersion_ = ~std::uint64_t{0};
  bool atEnd_ = true;
  bool atStart_ = true;

  RowState state_ = RowState::Browse;
  std::vector<std::string> pending_;
  std::vector<bool> assigned_;
  std::vector<bool> nulled_;  // assigned fields that are to become null
  std::optional<RowId> beforeInsert_;
  bool beforeInsertAtEnd_ = false;
  bool beforeInsertAtStart_ = false;

  int suspended_ = 0;
  std::vector<TableViewObserver*> observers_;
  std::function<void()> afterScroll_;
  TableChangeRecorder* recorder_ = nullptr;
};

}  // namespace editor
