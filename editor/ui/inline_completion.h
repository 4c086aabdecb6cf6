// Inline completion for an editable combo box: what the user types completes to the
// first entry that starts with it, whatever its case, the completed part selected,
// so that the next letter types over it. A keystroke that deletes (Backspace, Delete,
// cutting) never completes. After each edit by the user, completed or not, `edited`
// runs; edits made by the program raise nothing.
#pragma once

#include <QObject>
#include <functional>

class QComboBox;

namespace editor {

class InlineCompletion : public QObject {
 public:
  // Lives as long as the combo box (it is the box's child).
  InlineCompletion(QComboBox* combo, std::function<void()> edited);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Complete(const QString& typed);

  QComboBox* combo_;
  std::function<void()> edited_;
  bool deleting_ = false;  // the key being handled deletes
};

}  // namespace editor
