// Parlivo: the translation editor. The entry only creates the application and the
// main window and runs the message loop; the window does the rest.
#include <memory>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_message_boxes.h"
#include "platform/application_error.h"
#include "platform/program_path.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
  text::InitCodePageFromLocale();
  platform::SetProgramPath(argc > 0 ? argv[0] : nullptr);
  editor::ParlivoApplication application(argc, argv);
  editor::QtMessageBoxes boxes;
  application.SetMessageBoxes(&boxes);
  const std::string module = platform::FileNameOf(platform::ProgramPath());

  std::unique_ptr<editor::TMainForm> form;
  try {
    form = std::make_unique<editor::TMainForm>(platform::ProgramPath(), boxes);
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, module);
    return 1;
  }
  boxes.SetParent(form.get());
  form->show();
  int exitCode = application.exec();
  try {
    form->ShutDown();
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, module);
    return 1;
  }
  return exitCode;
}
