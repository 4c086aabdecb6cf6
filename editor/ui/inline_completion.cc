#include "editor/ui/inline_completion.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace editor {

InlineCompletion::InlineCompletion(QComboBox* combo, std::function<void()> edited)
    : QObject(combo), combo_(combo), edited_(std::move(edited)) {
  // The box keeps the focus and hands keys to its line edit by a direct call: keys
  // are seen on the box itself.
  combo_->installEventFilter(this);
  connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
    if (!deleting_) Complete(typed);
    deleting_ = false;
    if (edited_) edited_();
  });
}

bool InlineCompletion::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    deleting_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Cut);
  }
  return false;
}

void InlineCompletion::Complete(const QString& typed) {
  if (typed.isEmpty()) return;
  for (int i = 0; i < combo_->count(); ++i) {
    const QString entry = combo_->itemText(i);
    if (entry.startsWith(typed, Qt::CaseInsensitive)) {
      combo_->lineEdit()->setText(entry);
      combo_->lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry.size() - typed.size()));
      return;
    }
  }
}

}  // namespace editor
