// The grid over the working table: a table view whose current row is the table's
// current row, both ways. Moving in the grid moves the table (posting a pending edit
// first); the table's own moves (a lookup, a walk, a filter change) move the grid.
//
// Keys: typing or F2 edits a Translated cell (at most 250 bytes of Text); Esc reverts
// the cell being typed, and pressed again drops the row's pending edit; Ctrl+Delete
// asks "Delete record?" and deletes on OK; Ctrl+' copies the value of the row shown
// directly above into the current Translated cell; Insert adds nothing; the grid's
// own cut, copy, paste, clear and select keys do nothing; Ctrl+F asks for the find
// dialog. There is no incremental search: typing where no cell can be edited does
// nothing, so the current row moves only by the navigation keys, a click or a lookup.
#pragma once

#include <QTableView>
#include <functional>

#include "editor/table/resource_table.h"
#include "platform/message_box.h"

namespace editor {

class ResourceGridModel;

class ResourceGrid : public QTableView {
  Q_OBJECT

 public:
  ResourceGrid(TResourceTable& table, ResourceGridModel& model, platform::MessageBoxes& boxes,
               QWidget* parent = nullptr);

  // Hands what is typed into an open cell editor to the table and posts the row's
  // pending edit, so that a change of order or an export loses nothing typed.
  void PostPendingEdit();
  // Hands an open cell editor's text to the table as a pending edit.
  void CommitOpenEditor();
  // An editor of the current row outside the grid (the text pane): asked before
  // the grid posts the row or leaves it; it throws to refuse, and the row stays.
  void SetOutsideEditor(std::function<void()> handOver) { outsideEditor_ = std::move(handOver); }

 signals:
  void findRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The grid has no incremental search: typing in a read-only column moves nothing.
  void keyboardSearch(const QString&) override {}
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Hovering a cell shows the model's tooltip for it (the whole text of a cut-off cell).
  bool viewportEvent(QEvent* event) override;

 private:
  void HandleKey(QKeyEvent* event);
  void FollowTable();
  void ConfirmAndDelete();
  void CopyFromRowAbove();
  // True when the cell's text is wider than the room the cell gives it.
  bool TextCutOff(const QModelIndex& index) const;

  TResourceTable& table_;
  ResourceGridModel& model_;
  platform::MessageBoxes& boxes_;
  bool following_ = false;  // the grid is being moved to where the table is
  std::function<void()> outsideEditor_;
};

}  // namespace editor
