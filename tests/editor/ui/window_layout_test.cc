// The window's layout between runs, through two windows started on the same folder:
// what the first leaves as the user left it (the window resized and moved as a window
// manager does, a column's edge dragged) the second shows before it is shown; a
// damaged or unwritable layout file never stops the start or the close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <filesystem>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/layout_wiring.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/text_pane_wiring.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::Key;
using testing_support::ProgramFolder;
namespace fs = std::filesystem;

// The values stand in column order, because the tests compare the whole vector with Widths(). Some
// tests repeat these numbers as literals, so a change here has to be made there too.
const std::vector<int> kFirstStartWidths = {86, 96, 225, 308};

// A test plays several runs by calling Start, Show and Close in turn on the one folder_, so a
// later Start finds the layout file that the Close before it left. form_ is declared last and so
// destroyed first, while the folder and the message boxes given to Start still exist.
class WindowLayoutTest : public ::testing::Test {
 protected:
  std::string LayoutPath() const { return folder_.Path("Parlivo.LAYOUT"); }
  void Start() {
    form_ = folder_.Start(boxes_);
  }
  // The ASSERT returns from this helper alone: after a timeout the test counts as failed but goes
  // on with its next line.
  void Show() {
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  // form_ is null afterwards, so another Start has to come before its next use. Tests that check
  // the saved layout read the file after this call.
  void Close() {
    form_->ShutDown();
    form_.reset();
  }
  std::vector<int> Widths() const {
    std::vector<int> widths;
    for (int column = 0; column < 4; ++column) widths.push_back(form_->DBGrid->columnWidth(column));
    return widths;
  }
  void ExpectFirstStartLayout() {
    EXPECT_EQ(form_->pos(), QPoint(227, 133));
    EXPECT_EQ(form_->size(), QSize(778, 480));
    EXPECT_EQ(Widths(), kFirstStartWidths);
    EXPECT_FALSE(form_->windowState() & Qt::WindowMaximized);
  }

  ProgramFolder folder_;
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(WindowLayoutTest, ASecondRunOpensAsTheFirstWasLeft) {
  Start();
  ExpectFirstStartLayout();
  Show();
  form_->move(40, 30);
  form_->resize(700, 420);  // narrower: Original and Translated give the room
  form_->DBGrid->horizontalHeader()->resizeSection(0, 120);  // the edge dragged
  const std::vector<int> left = Widths();
  EXPECT_EQ(left[1], 96);
  // Only the sum is compared with the first start's 533; how the two columns split the loss is
  // left to the test of proportions below.
  EXPECT_LT(left[2] + left[3], 225 + 308);
  Close();
  EXPECT_EQ(folder_.Read("Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n")
      << "the settings file keeps its two lines";
  EXPECT_NE(folder_.Read("Parlivo.LAYOUT").find("window=40,30,700,420\n"), std::string::npos)
      << folder_.Read("Parlivo.LAYOUT");

  Start();  // before it shows
  EXPECT_EQ(form_->pos(), QPoint(40, 30));
  EXPECT_EQ(form_->size(), QSize(700, 420));
  EXPECT_EQ(Widths(), left);
  Show();
  // Compared once more after showing, because the events of a first show must not share out the
  // width again.
  EXPECT_EQ(Widths(), left);
  EXPECT_TRUE(form_->StatusNote->text().isEmpty()) << form_->StatusNote->text().toStdString();
}

TEST_F(WindowLayoutTest, GrowingTheWindowWidensOriginalAndTranslatedOnly) {
  Start();
  Show();
  form_->resize(778 + 266, 480);
  const std::vector<int> widths = Widths();
  EXPECT_EQ(widths[0], 86);
  EXPECT_EQ(widths[1], 96);
  EXPECT_EQ(widths[2] + widths[3], 225 + 308 + 266);
  // Growing in step, the two columns share 799 pixels as about 337 and 462, and 337 * 308 / (462 *
  // 225) is about 0.999. The tolerance leaves room for whole pixels.
  EXPECT_NEAR(widths[2] * 308.0 / (widths[3] * 225.0), 1.0, 0.02);  // in proportion
  form_->resize(778, 480);
  // Exact equality: rounding on the way out must not leave a pixel behind on the way back.
  EXPECT_EQ(Widths(), kFirstStartWidths);
}

TEST_F(WindowLayoutTest, AMaximisedWindowComesBackMaximisedOverItsNormalPlace) {
  Start();
  Show();
  form_->move(50, 60);
  form_->resize(600, 400);
  // Has to be read before maximising, because the second run is compared with the widths of the
  // normal window.
  const std::vector<int> normal = Widths();
  form_->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isMaximized(); }));
  Close();
  const std::string saved = folder_.Read("Parlivo.LAYOUT");
  EXPECT_NE(saved.find("maximized=1\n"), std::string::npos) << saved;
  Start();
  EXPECT_TRUE(form_->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form_->size(), QSize(600, 400)) << "the normal size, for when it is restored";
  EXPECT_EQ(Widths(), normal);
}

TEST_F(WindowLayoutTest, ADamagedLayoutFileGivesTheFirstStartsLayoutAndANote) {
  const struct {
    const char* name;
    std::string bytes;
    const char* note;
    int originalWidth;  // what could be read is kept
  } cases[] = {
      {"a value out of range", "window=1,2,-5,400\n", "Parlivo.LAYOUT:1: ", 225},
      {"no key=value line", "columns=90,90,300,300\n\x01\xFFgarbage\n", "Parlivo.LAYOUT:2: ", 300},
      {"far too large", std::string(1 << 20, 'x'), "too large", 225},
  };
  for (const auto& c : cases) {
    folder_.Write("Parlivo.LAYOUT", c.bytes);
    Start();
    EXPECT_EQ(form_->pos(), QPoint(227, 133)) << c.name;
    EXPECT_EQ(form_->size(), QSize(778, 480)) << c.name;
    EXPECT_NE(form_->StatusNote->text().toStdString().find(c.note), std::string::npos)
        << c.name << ": " << form_->StatusNote->text().toStdString();
    EXPECT_EQ(form_->DBGrid->columnWidth(2), c.originalWidth) << c.name;
    Close();
    EXPECT_NE(folder_.Read("Parlivo.LAYOUT").find("window=227,133,778,480\n"), std::string::npos)
        << c.name << ": the close writes a sound file again";
  }
}

TEST_F(WindowLayoutTest, APlaceOffEveryScreenComesBackAndNarrowedColumnsStayFindable) {
  folder_.Write("Parlivo.LAYOUT", "window=40000,30000,700,400\ncolumns=0,90,300,300\n");
  Start();
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  // Any overlap with the primary screen's available area is enough; the exact place is left open.
  EXPECT_TRUE(screen.intersects(QRect(form_->pos(), form_->size()))) << form_->x() << "," << form_->y();
  EXPECT_GT(form_->DBGrid->columnWidth(0), 0);
  Close();
}

TEST_F(WindowLayoutTest, ALayoutFileThatCannotBeWrittenLeavesTheCloseAsItIs) {
  // The path holds a folder with something in it, which can neither be opened as a file for
  // writing nor be removed as an empty folder could.
  fs::create_directories(LayoutPath() + "/in the way");
  Start();
  EXPECT_FALSE(form_->StatusNote->text().isEmpty());  // no regular file: said
  EXPECT_NO_THROW(Close());
  EXPECT_TRUE(fs::exists(folder_.TablePath()));
  EXPECT_TRUE(fs::exists(folder_.SettingsPath()));
  EXPECT_TRUE(fs::is_directory(LayoutPath()));
}

TEST_F(WindowLayoutTest, ThePanesHeightAndShownStateAreRemembered) {
  folder_.Write("Parlivo.LAYOUT", "pane-height=150\npane-shown=0\n");
  Start();
  EXPECT_FALSE(form_->Pane().Shown());
  Show();
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  testing_support::ClickCell(form_->DBGrid, 0, 3);  // the focus in the grid, as a click gives it
  Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);  // shown again
  EXPECT_TRUE(form_->Pane().Shown());
  // The height read while the pane was hidden has to survive until it is shown.
  EXPECT_EQ(form_->Pane().Height(), 150);
  Close();
  const std::string saved = folder_.Read("Parlivo.LAYOUT");
  EXPECT_NE(saved.find("pane-height=150\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("pane-shown=1\n"), std::string::npos) << saved;
}

}  // namespace
}  // namespace editor
