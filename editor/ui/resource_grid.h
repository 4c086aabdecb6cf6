// The grid over the working table: a table view whose current row is the table's
// current row, both ways. Moving in the grid moves the table (posting a pending edit
// first); the table's own moves (a lookup, a walk, a filter change) move the grid.
//
// Keys: typing or F2 edits a Translated cell, whose editor counts the bytes the text
// takes against the field's width (250 bytes of Text). A text that does not fit is
// refused, saying by how much, whenever it would be posted (Enter, Tab, a move to
// another cell, a command that posts first): the editor stays open with it, and only
// Esc gives it up. The focus leaving the grid leaves the editor open. Esc reverts
// the cell being typed, and pressed again drops the row's pending edit; Ctrl+Delete
// asks "Delete record?" and deletes on OK; Ctrl+' copies the value of the row shown
// directly above into the current Translated cell; Insert adds nothing; the grid's
// own cut, copy, paste, clear and select keys do nothing; Ctrl+F asks for the find
// dialog. There is no incremental search: typing where no cell can be edited does
// nothing, so the current row moves only by the navigation keys, a click or a lookup.
#pragma once

#include <QTableView>
#include <string>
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
  // pending edit, so that a change of order or an export loses nothing typed. A text
  // that does not fit its field raises EDatabaseError saying by how much ("The text
  // takes 294 bytes, 44 more than the field's 250"); nothing is posted, and the
  // editor keeps the text and takes the focus.
  void PostPendingEdit();
  // The same at the close, where nobody can be asked: a text that does not fit is
  // handed to the table, which keeps what fits its field.
  void PostPendingEditAtClose();
  // Hands an open cell editor's text to the table as a pending edit; refused as
  // PostPendingEdit refuses.
  void CommitOpenEditor();
  // Why the open cell editor's text cannot be posted; empty when it can, or when no
  // editor is open.
  std::string OpenEditorRefusal() const;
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
  // A text that does not fit its field is neither handed to the table nor given up.
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // Hovering a cell shows the model's tooltip for it (the whole text of a cut-off cell).
  bool viewportEvent(QEvent* event) override;

 private:
  void HandleKey(QKeyEvent* event);
  void FollowTable();
  void ConfirmAndDelete();
  void CopyFromRowAbove();
  QWidget* OpenEditor() const;
  // Shows why the editor's text cannot be posted, and gives the editor the focus.
  void RefuseOpenEditor(QWidget* editor);
  // True when the cell's text is wider than the room the cell gives it.
  bool TextCutOff(const QModelIndex& index) const;

  TResourceTable& table_;
  ResourceGridModel& model_;
  platform::MessageBoxes& boxes_;
  bool following_ = false;  // the grid is being moved to where the table is
  QWidget* refused_ = nullptr;  // the editor whose commit was refused, until its close
  std::function<void()> outsideEditor_;
};

}  // namespace editor
