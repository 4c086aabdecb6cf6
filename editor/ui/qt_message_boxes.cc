/*
 * Shows a request as a Qt message box, waits for it to close and returns the answer. Save, Discard
 * and Cancel take one path; every other request gets OK, with Cancel beside it if asked for. The
 * buttons are added by hand, so the answer is found by comparing the clicked button with them, not
 * from the value of exec().
 */
#include "editor/ui/qt_message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "editor/ui/qt_text.h"

namespace editor {
namespace {

// Error and Stop share one icon. None leaves the switch for the return below it.
QMessageBox::Icon IconOf(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error:
    case platform::MessageIcon::Stop:
      return QMessageBox::Critical;
    case platform::MessageIcon::Question:
      return QMessageBox::Question;
    case platform::MessageIcon::Warning:
      return QMessageBox::Warning;
    case platform::MessageIcon::Information:
      return QMessageBox::Information;
    case platform::MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

platform::MessageResult QtMessageBoxes::Show(const platform::MessageBoxRequest& request) {
  QMessageBox box(IconOf(request.icon), ToQString(request.title), ToQString(request.text), QMessageBox::NoButton,
                  parent_);
  if (request.buttons == platform::MessageButtons::SaveDiscardCancel) {
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Esc and closing the box count as Cancel, so neither can discard anything.
    box.setEscapeButton(cancel);
    // Any default other than Discard or Cancel falls to Save.
    box.setDefaultButton(request.defaultButton == platform::MessageResult::Discard  ? discard
                         : request.defaultButton == platform::MessageResult::Cancel ? cancel
                                                                                    : save);
    if (request.taskModal) box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (box.clickedButton() == save) return platform::MessageResult::Save;
    if (box.clickedButton() == discard) return platform::MessageResult::Discard;
    // Also the answer when the box's event loop ends without a click.
    return platform::MessageResult::Cancel;
  }
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  QPushButton* cancel = nullptr;
  if (request.buttons == platform::MessageButtons::OkCancel) {
    cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
  } else {
    // With OK alone, Esc gives Ok.
    box.setEscapeButton(ok);
  }
  // Cancel is honoured as the default only if that button was added; otherwise OK takes its place.
  box.setDefaultButton(request.defaultButton == platform::MessageResult::Cancel && cancel ? cancel : ok);
  if (request.taskModal) box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return box.clickedButton() == ok ? platform::MessageResult::Ok : platform::MessageResult::Cancel;
}

}  // namespace editor
