// The editor driven as a user drives it, for the journal's fault tests: the real
// window on the offscreen platform, keys sent to the focused widget. Run through a
// link named Parlivo in a program folder, with one argument:
//   work   makes an edit, a deletion and a copy into blanks, writes what it did to
//          the file "worked" in the program folder, and then waits to be killed;
//   save   prints the status bar's panels, presses "Save" and closes normally.
// Message boxes go to standard error and are answered with their default button.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/parlivo_run.h"
#include "editor/ui/resource_grid.h"
#include "platform/program_path.h"
#include "platform/stream_message_boxes.h"
#include "text/code_page.h"

namespace {

constexpr int kTranslated = 3;

class Driver {
 public:
  explicit Driver(editor::TMainForm& form) : form_(form) {}

  std::string Cell(int row, int column) {
    return form_.DBGrid->model()->index(row, column).data().toString().toStdString();
  }
  void Click(int row, int column) {
    const QModelIndex index = form_.DBGrid->model()->index(row, column);
    form_.DBGrid->scrollTo(index);
    QTest::mouseClick(form_.DBGrid->viewport(), Qt::LeftButton, {}, form_.DBGrid->visualRect(index).center());
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
  }
  void Retype(int row, const char* text) {
    Click(row, kTranslated);
    Key(Qt::Key_F2);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), text);
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);  // leaving the row posts it
  }

 private:
  editor::TMainForm& form_;
};

int Work(editor::TMainForm& form) {
  Driver driver(form);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 3;
  driver.Retype(0, "Recovered edit");
  const std::string edited = driver.Cell(0, 1);
  driver.Click(3, 1);
  const std::string deleted = driver.Cell(3, 1);
  driver.Key(Qt::Key_Delete, Qt::ControlModifier);
  driver.Retype(5, "");
  const std::string blank = driver.Cell(5, 1), original = driver.Cell(5, 2);
  form.miCopyOriginal->trigger();
  {
    std::ofstream worked(form.AppDir() + "worked.tmp");
    worked << edited << '\n' << deleted << '\n' << blank << '\n' << original << '\n';
  }
  ::rename((form.AppDir() + "worked.tmp").c_str(), (form.AppDir() + "worked").c_str());
  for (;;) ::pause();  // the test kills the program here
}

int Save(editor::TMainForm& form) {
  form.show();
  std::cout << "panel1=" << form.StatusPanel1->text().toStdString() << '\n'
            << "note=" << form.History()->NotePanel()->text().toStdString() << std::endl;
  QTest::mouseClick(form.btnSave, Qt::LeftButton);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  text::InitCodePageFromLocale();
  platform::SetProgramPath(argc > 0 ? argv[0] : nullptr);
  const std::string mode = argc > 1 ? argv[1] : "";
  editor::ParlivoApplication application(argc, argv);
  platform::StreamMessageBoxes boxes(std::cerr);
  application.SetMessageBoxes(&boxes);
  return editor::RunParlivo(boxes, [&](editor::TMainForm& form) {
    if (mode == "work") return Work(form);
    if (mode == "save") return Save(form);
    return 0;
  });
}
