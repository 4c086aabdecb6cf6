// The find dialog "查找字符" (Ctrl+F in the grid): the text to find with the texts
// searched before, the column or "<All>", the match mode, the direction, the two check
// boxes, "下一个&F" (find next, also Enter; Ctrl reverses the direction) and "关闭".
// A hit makes the found cell current and leaves the dialog open, moved aside when it
// would cover the cell; a miss changes nothing and shows nothing.
#pragma once

#include <QDialog>

#include "editor/filter_row/find_history.h"
#include "editor/filter_row/find_session.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

namespace editor {

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  // `history` lives for the whole run; the dialog searches `grid`'s rows.
  FindDialog(QTableView& grid, FindHistory& history, QWidget* parent = nullptr);

  // "下一个&F": one search from the grid's current cell; `reverse` as with Ctrl held.
  bool FindNext(bool reverse);

  QComboBox* whatBox = nullptr;
  QComboBox* columnBox = nullptr;
  QButtonGroup* matchGroup = nullptr;
  QButtonGroup* directionGroup = nullptr;
  QCheckBox* ignoreCaseBox = nullptr;
  QCheckBox* ignoreFormatBox = nullptr;
  QPushButton* findNextButton = nullptr;
  QPushButton* closeButton = nullptr;

 private:
  FindOptions Options() const;
  void MoveClearOfCurrentCell();

  QTableView& grid_;
  FindHistory& history_;
  FindSession session_;
};

}  // namespace editor
