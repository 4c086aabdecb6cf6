// The editor's application object. A failure that leaves an event handler is shown
// here, in one place (RunHandler below for the window's handlers, notify() as the last
// resort for any other event), as the application's default handler shows it: the
// message in a box with an error icon, an OK button and the application title as its
// caption, a full stop added after a last character that comes after "."; the window
// stays open.
#pragma once

#include <QApplication>

#include "platform/message_box.h"

namespace editor {

class ParlivoApplication : public QApplication {
  Q_OBJECT

 public:
  ParlivoApplication(int& argc, char** argv);

  // Where failures are shown; tests put a recording implementation here.
  void SetMessageBoxes(platform::MessageBoxes* boxes) { boxes_ = boxes; }
  platform::MessageBoxes& MessageBoxes() const { return *boxes_; }

  // "Parlivo": the program's file name cut at its first dot.
  const std::string& Title() const { return title_; }

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows `failure` the way the default handler does.
  void ShowFailure(const std::exception& failure);

 private:
  platform::MessageBoxes* boxes_;
  std::string title_;
};

// Runs a window's handler. A failure is shown by the application's default handler
// right here rather than unwinding through Qt's own frames, which are not
// exception-safe; without a ParlivoApplication (benchmarks) it propagates.
template <typename Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    auto* application = qobject_cast<ParlivoApplication*>(QCoreApplication::instance());
    if (!application) throw;
    application->ShowFailure(failure);
  }
}

}  // namespace editor
