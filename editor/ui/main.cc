// Parlivo: the translation editor. The entry only creates the application and the
// main window and runs the message loop; the window does the rest.
#include "editor/ui/parlivo_application.h"
#include "editor/ui/parlivo_run.h"
#include "editor/ui/qt_message_boxes.h"
#include "platform/program_path.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
  text::InitCodePageFromLocale();
  platform::SetProgramPath(argc > 0 ? argv[0] : nullptr);
  editor::ParlivoApplication application(argc, argv);
  editor::QtMessageBoxes boxes;
  application.SetMessageBoxes(&boxes);
  return editor::RunParlivo(boxes, [&](editor::TMainForm& form) {
    boxes.SetParent(&form);
    form.show();
    return application.exec();
  });
}
