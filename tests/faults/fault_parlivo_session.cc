// The editor's start and close without the message loop, for the fault tests: what
// editor/ui/main.cc does, with two differences. Message boxes go to standard error
// (a QMessageBox would wait for a click that a test cannot give), and the window is
// closed right after it opened, so that the shut-down saves as a user's close does.
// Run it through a link named Parlivo in a program folder; exit codes as Parlivo's.
#include <iostream>

#include "editor/ui/parlivo_application.h"
#include "editor/ui/parlivo_run.h"
#include "platform/program_path.h"
#include "platform/stream_message_boxes.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
  text::InitCodePageFromLocale();
  platform::SetProgramPath(argc > 0 ? argv[0] : nullptr);
  editor::ParlivoApplication application(argc, argv);
  platform::StreamMessageBoxes boxes(std::cerr);
  application.SetMessageBoxes(&boxes);
  return editor::RunParlivo(boxes, [](editor::TMainForm&) { return 0; });
}
