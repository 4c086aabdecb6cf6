// A language combo box's typing and accepting. Typing only completes (see
// inline_completion.h), and Up and Down only step the box's text through the
// entries: nothing is chosen yet. A name is accepted when the user
//   - picks an entry from the list (the same entry again included),
//   - presses Enter after typing, or
//   - leaves the box after typing for another widget of the window (Tab, a click).
// An accepted name must name one of the box's entries as a whole, regardless of
// letter case (language_choice.h): then that entry becomes current and `accepted`
// runs. Otherwise it is refused: the box shows again what it showed before the
// typing, and `refused` gets the reason; an emptied box just shows it again. Esc after typing gives the box its text
// back. The window losing the activation (another window, a message box, its close)
// accepts nothing: the typed text waits. The mouse wheel over a closed box chooses
// nothing. The box's current entry changes only by an acceptance or by the program.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QComboBox;

namespace editor {

class LanguageBox : public QObject {
 public:
  // Lives as long as the combo box (it is the box's child).
  LanguageBox(QComboBox* combo, std::function<void()> accepted, std::function<void(const std::string&)> refused);

  // What the box shows when nobody types in it: its current entry, or nothing.
  QString Shown() const;
  // True while the box holds typing not yet accepted or refused.
  bool Edited() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Accept();
  void Revert();
  void Step(int delta);

  QComboBox* combo_;
  std::function<void()> accepted_;
  std::function<void(const std::string&)> refused_;
  bool typed_ = false;  // the user typed or stepped since the last acceptance
};

}  // namespace editor
