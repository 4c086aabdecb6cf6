#include "editor/ui/language_box.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include "editor/logic/language_choice.h"
#include "editor/ui/inline_completion.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"

namespace editor {
namespace {

// Only the text the box shows when nobody types in it is finished input. A combo box
// makes the entry its line edit names current, and reports it activated, when the
// line edit finishes its input (Enter, or any loss of the focus); typing that is not
// finished leaves that to LanguageBox.
class ShownTextOnly : public QValidator {
 public:
  explicit ShownTextOnly(const LanguageBox& box) : QValidator(nullptr), box_(box) {}
  State validate(QString& input, int&) const override { return input == box_.Shown() ? Acceptable : Intermediate; }

 private:
  const LanguageBox& box_;
};

bool LeavesForAnotherWidget(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      return true;
    default:
      return false;  // the window lost the activation, or a popup opened
  }
}

}  // namespace

LanguageBox::LanguageBox(QComboBox* combo, std::function<void()> accepted,
                         std::function<void(const std::string&)> refused)
    : QObject(combo), combo_(combo), accepted_(std::move(accepted)), refused_(std::move(refused)) {
  auto* validator = new ShownTextOnly(*this);
  validator->setParent(this);
  combo_->setValidator(validator);
  (new InlineCompletion(combo_, [this] { typed_ = true; }))->setParent(this);
  combo_->installEventFilter(this);
  connect(combo_, qOverload<int>(&QComboBox::activated), this, [this] {
    typed_ = false;
    RunHandler(accepted_);
  });
}

QString LanguageBox::Shown() const {
  const int index = combo_->currentIndex();
  return index >= 0 ? combo_->itemText(index) : QString();
}

bool LanguageBox::Edited() const { return typed_ && combo_->currentText() != Shown(); }

bool LanguageBox::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (!Edited()) return false;
          Accept();
          return true;
        case Qt::Key_Escape:
          if (!Edited()) return false;
          Revert();
          return true;
        case Qt::Key_Up:
        case Qt::Key_PageUp:
          if (modifiers != Qt::NoModifier) return false;
          Step(-1);
          return true;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
          if (modifiers != Qt::NoModifier) return false;  // Alt+Down opens the list
          Step(1);
          return true;
        default:
          return false;
      }
    }
    case QEvent::FocusOut:
      if (Edited() && LeavesForAnotherWidget(static_cast<QFocusEvent*>(event)->reason())) Accept();
      return false;
    case QEvent::Wheel:
      return !combo_->view()->isVisible();
    default:
      return false;
  }
}

void LanguageBox::Accept() {
  if (combo_->currentText().isEmpty()) {
    Revert();  // an emptied box names nothing to refuse
    return;
  }
  typed_ = false;
  text::TextList names;
  for (int i = 0; i < combo_->count(); ++i) names.push_back(FromQString(combo_->itemText(i)));
  const LanguageChoice choice = ChooseLanguage(names, FromQString(combo_->currentText()));
  if (choice.index < 0) {
    combo_->setEditText(Shown());
    refused_(choice.refusal);
    return;
  }
  combo_->setCurrentIndex(choice.index);
  combo_->setEditText(combo_->itemText(choice.index));  // the entry's own spelling
  RunHandler(accepted_);
}

void LanguageBox::Revert() {
  typed_ = false;
  combo_->setEditText(Shown());
}

void LanguageBox::Step(int delta) {
  if (combo_->count() == 0) return;
  int from = combo_->findText(combo_->currentText(), Qt::MatchFixedString);
  if (from < 0) from = combo_->currentIndex();
  const int to = from < 0 ? 0 : std::clamp(from + delta, 0, combo_->count() - 1);
  combo_->setEditText(combo_->itemText(to));
  combo_->lineEdit()->selectAll();
  typed_ = true;
}

}  // namespace editor
