// Search and replace in the window: Ctrl+H opens the dialog "替换字符" from wherever the
// focus is in the main window (the grid, an open cell editor, whose own keys do not
// include Ctrl+H and whose text stays a pending edit, the head bar's boxes, the
// filter cells), and gives its find text the focus. The changes are put into the
// table through the window's history: a pending cell edit is posted first, as a step
// of its own, and all the changes of one replace are one undoable, journalled step;
// a row the filters hide is shown by lifting them, as an undo does.
#pragma once

#include <QObject>
#include <memory>
#include <span>

#include "editor/replace/replace_apply.h"

class QShortcut;

namespace editor {

class ReplaceDialog;
class TMainForm;

class ReplaceWiring : public QObject {
  Q_OBJECT

 public:
  explicit ReplaceWiring(TMainForm& form);
  ~ReplaceWiring() override;

  // Ctrl+H.
  void OpenDialog();
  // The dialog, once Ctrl+H opened it.
  ReplaceDialog* Dialog() const { return dialog_.get(); }

 private:
  replace::ApplyOutcome Apply(std::span<const replace::Change> changes);
  void ShowRow(RowId row);

  TMainForm& form_;
  QShortcut* shortcut_ = nullptr;
  std::unique_ptr<ReplaceDialog> dialog_;
};

}  // namespace editor
