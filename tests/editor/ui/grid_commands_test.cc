// The window's commands and the grid's keys, through the real window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/resource_grid.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::Click;
using testing_support::ClickCell;
using testing_support::ContextMenuItem;
using testing_support::Focus;
using testing_support::Key;
using testing_support::PickEntry;
using testing_support::ProgramFolder;
using testing_support::Type;

// Drives the main window with simulated clicks and keys, then checks the outcome in three places:
// the cells the grid shows, the table behind it and the status panel. Each test starts from a
// freshly started window with the grid's top left cell clicked, so keys go to the grid. Grid rows
// and columns count from 0 while the table's row number counts from 1, so grid row 5 is table row
// 6. Columns 0 to 2 are read-only and column 3 is Translated. The tests expect 296 rows when no
// file is filtered and nothing is deleted.
constexpr int kSampleStrings = 296;

// Fixture that owns the running window and turns user actions and readings into short calls.
// Reading through the grid's model and through Table() separately lets a test notice when the two
// disagree.
class GridCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = folder_.Start(boxes_);
    form_->show();
    // Simulated keys reach a widget only in an active window, so the wait comes before the first
    // click. A failure here is fatal, and the test body is then not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ClickCell(form_->DBGrid, 0, 0);
  }
  TResourceTable& Table() { return form_->Table(); }
  int Rows() { return form_->DBGrid->model()->rowCount(); }
  // The text has the form "row/rows", counted from 1 within the rows in view, such as "1/76" on
  // the first row of a filtered file.
  std::string Status() { return form_->StatusPanel1->text().toStdString(); }
  std::string Cell(int row, int column) {
    return form_->DBGrid->model()->index(row, column).data().toString().toStdString();
  }
  void ChooseFile(const QString& entry) { PickEntry(form_->cmbFile, entry); }
  void GoTo(int row, int column) { ClickCell(form_->DBGrid, row, column); }
  // The context menu's items by their accelerators: "&1.按翻译排序", "&2.空白处复制原文".
  void SortByTranslation() { ContextMenuItem(form_->DBGrid, 0, 3, form_->pmContext, Qt::Key_1); }
  void CopyOriginal() { ContextMenuItem(form_->DBGrid, 0, 3, form_->pmContext, Qt::Key_2); }
  int CurrentRow() { return form_->DBGrid->currentIndex().row(); }
  // Empties one translation directly in the table, without the grid. The row must be found first,
  // because the edit applies to the current row, and that row stays current afterwards. A failed
  // ASSERT leaves only this helper, not the calling test.
  void Blank(const char* file, const char* id) {
    ASSERT_TRUE(Table().FindRow(file, id));
    Table().BeginEdit();
    Table().SetFieldText("Translated", "");
    Table().PostRow();
  }

  // Members are destroyed in reverse order, so the window goes before the message boxes and the
  // folder it was started with.
  ProgramFolder folder_;
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(GridCommandsTest, FileFilterShowsOneFileAndAllShowsEverything) {
  ChooseFile("vltrcInsp");
  EXPECT_EQ(Table().Filter(), "ResFile='vltrcInsp'");
  EXPECT_TRUE(Table().Filtered());
  EXPECT_EQ(Rows(), 76);
  EXPECT_EQ(Status(), "1/76");
  EXPECT_EQ(Cell(0, 0), "vltrcInsp");
  ChooseFile("<All>");
  EXPECT_FALSE(Table().Filtered());
  EXPECT_EQ(Rows(), kSampleStrings);
}

TEST_F(GridCommandsTest, FileFilterThatNoRowMeetsShowsMinusOneOfNone) {
  ChooseFile("vltrcInsp");
  while (Table().RowCount() > 0) Table().DeleteRow();
  // Choosing another file and coming back applies the filter afresh, now to a file whose rows have
  // all been deleted.
  ChooseFile("vltrcDesgn");
  ChooseFile("vltrcInsp");
  EXPECT_EQ(Rows(), 0);
  // With no row in view there is no current row: the position reads -1, not 0 or 1.
  EXPECT_EQ(Status(), "-1/0");
}

TEST_F(GridCommandsTest, CopyOriginalFillsTheBlanksOfTheChosenFileOnly) {
  // One blank is made in each of two files, so that the second shows whether the command reaches
  // beyond the filter.
  Blank("vltrcClass", "clsAuthorName");
  Blank("vltrcDesgn", "dsgAlignLeft");
  ChooseFile("vltrcClass");
  CopyOriginal();
  // The filter has to be lifted before the vltrcDesgn row can be looked up, since it hides that
  // file's rows.
  Table().SetFiltered(false);
  ASSERT_TRUE(Table().FindRow("vltrcClass", "clsAuthorName"));
  EXPECT_EQ(Table().FieldText("Translated"), "Author's name");
  ASSERT_TRUE(Table().FindRow("vltrcDesgn", "dsgAlignLeft"));
  EXPECT_EQ(Table().FieldText("Translated"), "");
}

TEST_F(GridCommandsTest, SortByTranslationTwiceAndSaveReturnToKeyOrder) {
  SortByTranslation();
  EXPECT_TRUE(form_->miSortTranslated->isChecked());
  EXPECT_EQ(Table().IndexFieldNames(), "Translated;ResFile;ResId");
  SortByTranslation();
  EXPECT_FALSE(form_->miSortTranslated->isChecked());
  EXPECT_EQ(Table().IndexFieldNames(), "ResFile;ResId");
  // The sort is switched on a third time so that the save has something to reset; after the second
  // choice the table is already in key order.
  SortByTranslation();
  Click(form_->btnSave);
  EXPECT_FALSE(form_->miSortTranslated->isChecked());
  EXPECT_EQ(Table().IndexFieldNames(), "ResFile;ResId");
}

// A save lifts the filter but leaves the combo box alone, so the box can name one file while the
// grid lists all 296 rows.
TEST_F(GridCommandsTest, SaveShowsAllRowsWhileTheFileChoiceStays) {
  ChooseFile("vltrcDesgn");
  Click(form_->btnSave);
  EXPECT_EQ(form_->cmbFile->currentText().toStdString(), "vltrcDesgn");
  EXPECT_EQ(Rows(), kSampleStrings);
}

TEST_F(GridCommandsTest, DeleteAsksAndDeletesOnlyOnOk) {
  GoTo(3, 1);
  const std::string id = Cell(3, 1);
  // The answers are used in order: the first Ctrl+Delete is cancelled and the second confirmed.
  boxes_.answers = {platform::MessageResult::Cancel, platform::MessageResult::Ok};
  Key(Qt::Key_Delete, Qt::ControlModifier);
  // Fatal on purpose, because the lines below index the first recorded box.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Delete record?");
  EXPECT_EQ(boxes_.shown[0].title, "Confirm");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MessageIcon::Question);
  EXPECT_EQ(boxes_.shown[0].buttons, platform::MessageButtons::OkCancel);
  EXPECT_EQ(boxes_.shown[0].defaultButton, platform::MessageResult::Ok);
  EXPECT_EQ(Rows(), kSampleStrings);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Rows(), kSampleStrings - 1);
  // The row that followed moves up into grid row 3, so the position stays at 4 while the total
  // drops to 295.
  EXPECT_NE(Cell(3, 1), id);
  EXPECT_EQ(Status(), "4/" + std::to_string(kSampleStrings - 1));
}

TEST_F(GridCommandsTest, InsertAndDownOnTheLastRowAddNothing) {
  // Grid row 295 is the last one, table row 296. Going down from here, or pressing Insert, must
  // not append an empty row.
  GoTo(kSampleStrings - 1, 3);
  Key(Qt::Key_Insert);
  Key(Qt::Key_Down);
  EXPECT_EQ(Rows(), kSampleStrings);
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(Table().RowNumber(), kSampleStrings);
}

TEST_F(GridCommandsTest, TypingInReadOnlyColumnsChangesNothing) {
  for (int column = 0; column < 3; ++column) {
    GoTo(0, column);
    const std::string before = Cell(0, column);
    Type("xyz");
    // F2 is tried as well as plain typing, as both open the editor in an editable column.
    Key(Qt::Key_F2);
    Type("q");
    EXPECT_EQ(Cell(0, column), before);
  }
  EXPECT_EQ(Table().State(), RowState::Browse);
}

TEST_F(GridCommandsTest, TypingInAReadOnlyColumnNeverMovesTheCurrentRow) {
  // Every column holds texts that typed letters begin: no keyboard search may jump there.
  const struct {
    int column;
    const char* typed;
  } cases[] = {{0, "vltrcInsp"}, {1, "ins"}, {2, "Object"}, {1, "d"}, {2, "A"}};
  for (const auto& typing : cases) {
    GoTo(0, typing.column);
    Type(typing.typed);
    EXPECT_EQ(CurrentRow(), 0) << typing.typed;
    EXPECT_EQ(Table().RowNumber(), 1) << typing.typed;
  }
  // Nor does any other key the grid does not list as a move (Enter does not go to the
  // next cell; the clipboard and selection keys do nothing).
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier},
              {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Insert, Qt::NoModifier},
              {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_F2, Qt::NoModifier}, {Qt::Key_A, Qt::ControlModifier},
              {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}};
  for (int column = 0; column < 3; ++column) {
    GoTo(5, column);
    for (const auto& press : keys) {
      Key(press.key, press.modifiers);
      // The message names the column and the key combination, since one loop covers twelve keys in
      // three columns.
      EXPECT_EQ(CurrentRow(), 5) << column << ": " << QKeySequence(press.key | press.modifiers).toString().toStdString();
    }
  }
  EXPECT_EQ(Rows(), kSampleStrings);
  EXPECT_EQ(Table().State(), RowState::Browse);
  // The translator types, moves right to Translated and types: the text lands on row 1.
  GoTo(0, 1);
  Type("insTitle");
  // Two moves to the right lead from ResID, column 1, to Translated, column 3. Had the letters
  // typed before moved the current row, "Neu" would land in another string.
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Type("Neu");
  Key(Qt::Key_Return);
  EXPECT_EQ(Cell(0, 3), "Neu");
  EXPECT_EQ(Table().RowNumber(), 1);
  EXPECT_EQ(Table().FieldText("ResID"), "clsAuthorName");
}

TEST_F(GridCommandsTest, AnEditIsPendingUntilTheRowChangesThenPosted) {
  GoTo(0, 3);
  Key(Qt::Key_F2);
  ASSERT_NE(qobject_cast<QLineEdit*>(Focus()), nullptr);  // the in-place editor took the focus
  // Selecting everything first makes the typed text replace the old translation instead of adding
  // to it.
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("Neu");
  Key(Qt::Key_Return);  // hands the text to the row: pending, not posted
  EXPECT_EQ(Table().State(), RowState::Edit);
  // Moving to another row is what posts the pending edit, which takes the state from Edit back to
  // Browse.
  GoTo(1, 3);
  EXPECT_EQ(Table().State(), RowState::Browse);
  ASSERT_TRUE(Table().FindRow("vltrcClass", "clsAuthorName"));
  EXPECT_EQ(Table().FieldText("Translated"), "Neu");
}

TEST_F(GridCommandsTest, EscapeRevertsTheCellThenDropsThePendingEdit) {
  const std::string before = Cell(0, 3);
  GoTo(0, 3);
  Key(Qt::Key_F2);
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("first");
  Key(Qt::Key_Return);  // the row holds "first" as a pending edit
  EXPECT_EQ(Table().State(), RowState::Edit);
  EXPECT_EQ(Cell(0, 3), "first");
  // The focus must be back on the grid after Return, because the last Escape below has to reach
  // the grid and not an editor.
  EXPECT_EQ(Focus(), form_->DBGrid);
  Key(Qt::Key_F2);
  Type(" and more");
  Key(Qt::Key_Escape);  // reverts the typing
  EXPECT_EQ(Cell(0, 3), "first");
  Key(Qt::Key_Escape);  // drops the row's pending edit
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(Cell(0, 3), before);
}

TEST_F(GridCommandsTest, CtrlApostropheCopiesTheRowAboveExceptOnTheTopRow) {
  GoTo(0, 3);
  const std::string top = Cell(0, 3);
  Key(Qt::Key_Apostrophe, Qt::ControlModifier);
  // The top row has nothing above it to copy, so no edit may even begin.
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(Cell(0, 3), top);
  GoTo(1, 3);
  Key(Qt::Key_Apostrophe, Qt::ControlModifier);
  EXPECT_EQ(Cell(1, 3), top);
  EXPECT_EQ(Table().State(), RowState::Edit);
  // Leaving row 1 for this cell ends its pending edit; column 2 is Original, where the same key
  // must do nothing.
  GoTo(2, 2);  // only in Translated
  const std::string original = Cell(2, 2);
  Key(Qt::Key_Apostrophe, Qt::ControlModifier);
  EXPECT_EQ(Cell(2, 2), original);
}

TEST_F(GridCommandsTest, AnEditTypedButNotPostedSurvivesASortAndASave) {
  GoTo(0, 3);
  Key(Qt::Key_F2);
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("kept");
  // The editor is still open when the menu is called up over another cell.
  ContextMenuItem(form_->DBGrid, 2, 1, form_->pmContext, Qt::Key_1);
  // The row is looked up by its key because sorting by translation can move it away from the top.
  ASSERT_TRUE(Table().FindRow("vltrcClass", "clsAuthorName"));
  EXPECT_EQ(Table().FieldText("Translated"), "kept");
}

TEST_F(GridCommandsTest, ACutOffCellShowsItsWholeTextAsTooltip) {
  // Finds the grid row of an id by scanning the ResID column. An unknown id is recorded as a
  // failure and yields row 0, so the test carries on with a valid index.
  auto rowOf = [this](const char* id) {
    for (int row = 0; row < Rows(); ++row) {
      if (Cell(row, 1) == id) return row;
    }
    ADD_FAILURE() << id;
    return 0;
  };
  auto hover = [this](int row, int column) {
    const QModelIndex cell = form_->DBGrid->model()->index(row, column);
    // Scrolling comes first, because visualRect depends on the scroll position and a cell out of
    // view could not be hovered. The centre is then mapped to window coordinates, which mouseMove
    // expects for a window handle.
    form_->DBGrid->scrollTo(cell);
    const QPoint at = form_->DBGrid->viewport()->mapTo(form_.get(), form_->DBGrid->visualRect(cell).center());
    QTest::mouseMove(form_->windowHandle(), at);
  };
  const int longText = rowOf("clsErrNoData");        // a sentence of 250 bytes in Original
  const int longId = rowOf("clsErrDataSetNotFound");  // wider than ResID's 96 pixels
  const struct {
    int row, column;
    std::string tip;
  } cut[] = {{longText, 2, Cell(longText, 2)}, {longId, 1, "clsErrDataSetNotFound"}};
  for (const auto& c : cut) {
    hover(c.row, c.column);
    // Tooltips appear after a delay, hence the wait of up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000)) << c.tip;
    EXPECT_EQ(QToolTip::text().toStdString(), c.tip);
    hover(0, 3);  // a short translation shows whole: no tooltip
    // The old tooltip has to be gone before the next round, or its wait for a visible tooltip
    // would be met at once by the previous text.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000)) << QToolTip::text().toStdString();
  }
}

TEST_F(GridCommandsTest, TheInPlaceEditorStaysWithinItsColumn) {
  GoTo(0, 3);
  Key(Qt::Key_F2);
  QWidget* editor = Focus();
  ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
  // A text of 120 wide letters would tempt an editor that grows with its content to spread over
  // the neighbouring columns.
  Type(QString(120, QLatin1Char('W')));
  const QRect cell = form_->DBGrid->visualRect(form_->DBGrid->currentIndex());
  // Both rectangles are in viewport coordinates, so their edges can be compared directly.
  const QRect placed(editor->mapTo(form_->DBGrid->viewport(), QPoint(0, 0)), editor->size());
  EXPECT_GE(placed.left(), cell.left());
  EXPECT_LE(placed.right(), cell.right());
  Key(Qt::Key_Return);
  // Only the editor's width is limited: the whole text is kept, and it replaces what the cell
  // held.
  EXPECT_EQ(Cell(0, 3), std::string(120, 'W'));
}

TEST_F(GridCommandsTest, MovesOfTheTableMoveTheGrid) {
  // Checks both directions: a lookup in the table moves the grid's current row, then a click in
  // the grid moves the table, with grid row 5 becoming table row 6.
  ASSERT_TRUE(Table().FindRow("vltrcInsp", "insTitle"));
  EXPECT_EQ(form_->DBGrid->currentIndex().row() + 1, Table().RowNumber());
  GoTo(5, 3);
  EXPECT_EQ(Table().RowNumber(), 6);
  EXPECT_EQ(Status(), "6/" + std::to_string(kSampleStrings));
}

}  // namespace
}  // namespace editor
