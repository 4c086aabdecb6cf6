/*
 * Catches exceptions that leave event handling and shows them in a message box, so that the event
 * loop goes on.
 */
#include "editor/ui/parlivo_application.h"

#include "editor/ui/qt_message_boxes.h"
#include "platform/application_error.h"
#include "platform/program_path.h"

namespace editor {
namespace {

// Gives boxes_ a target from construction on, so a failure can be shown before SetMessageBoxes is
// called.
QtMessageBoxes& DefaultBoxes() {
  static QtMessageBoxes boxes;
  return boxes;
}

}  // namespace

// The title is taken from the program path once, so the path must be set before this object is
// built.
ParlivoApplication::ParlivoApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      boxes_(&DefaultBoxes()),
      title_(platform::ApplicationTitle(platform::FileNameOf(platform::ProgramPath()))) {
  setApplicationName(QString::fromStdString(title_));
}

bool ParlivoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ShowFailure(failure);
  }
  // After a failure the event is reported as not handled.
  return false;
}

void ParlivoApplication::ShowFailure(const std::exception& failure) {
  platform::MessageBoxRequest request;
  request.text = platform::DefaultHandlerText(failure.what());
  request.title = title_;
  request.icon = platform::MessageIcon::Error;
  request.buttons = platform::MessageButtons::Ok;
  boxes_->Show(request);
}

}  // namespace editor
