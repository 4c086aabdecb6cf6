#include "editor/ui/parlivo_application.h"

#include <QSocketNotifier>

#include "editor/ui/qt_message_boxes.h"
#include "platform/abrupt_end.h"
#include "platform/application_error.h"
#include "platform/program_path.h"
#include "platform/termination_signals.h"

namespace editor {
namespace {

// Gives boxes_ a target from construction on, so a failure can be shown before SetMessageBoxes is
// called.
QtMessageBoxes& DefaultBoxes() {
  static QtMessageBoxes boxes;
  return boxes;
}

QtMessageHandler previousHandler = nullptr;

// A fatal message ends the process right after the handler: what must be saved is
// saved first.
void SaveBeforeFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) platform::RunAbruptEndActions();
  if (previousHandler) previousHandler(type, context, message);
}

// Once per process: a second application object must not chain to itself.
void InstallFatalHandler() {
  static const bool installed = [] {
    previousHandler = qInstallMessageHandler(SaveBeforeFatal);
    return true;
  }();
  (void)installed;
}

}  // namespace

ParlivoApplication::ParlivoApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      boxes_(&DefaultBoxes()),
      title_(platform::ApplicationTitle(platform::FileNameOf(platform::ProgramPath()))) {
  setApplicationName(QString::fromStdString(title_));
  InstallFatalHandler();
  // SIGTERM and SIGHUP close the editor as its window's close does: every event loop
  // ends (a dialog's too), and the run goes on to the shut-down steps.
  const int signalPipe = platform::WatchTerminationSignals();
  if (signalPipe >= 0) {
    auto* notifier = new QSocketNotifier(signalPipe, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
      if (platform::TakeTerminationSignal() != 0) QCoreApplication::exit(0);
    });
  }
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
