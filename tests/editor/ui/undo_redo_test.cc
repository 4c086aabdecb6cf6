// Undo and redo through the real window, with the keys going where a user's keys go:
// the grid gets the focus by a click, and every key goes to the focused widget.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/filter_header.h"
#include "editor/ui/resource_grid.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::ProgramFolder;

// The grid's row count after a start on the unchanged samples; a deletion is expected to give 295
// and an added string 297.
constexpr int kSampleStrings = 296;
// Column index in the grid. The tests also read column 0 as the file name, 1 as the string's id
// and 2 as the original text.
constexpr int kTranslated = 3;

// Each test calls Start itself instead of leaving it to SetUp, so that it can change the folder
// before the window reads it, or start a second window on the same folder.
class UndoRedoTest : public ::testing::Test {
 protected:
  // An English string that Chinese lacks: its row's Translated stays null.
  void AddUntranslatedString() {
    std::string english = folder_.Read("English/vltrcClass.XML");
    // The new string goes before the first existing one, and the copy test expects it in row 0. If
    // the marker were not in the file, find would give npos and insert would throw out_of_range.
    english.insert(english.find("  <StrRes"), "  <StrRes Name=\"aaaOnlyInEnglish\" Text=\"Only English\"/>\r\n");
    folder_.Write("English/vltrcClass.XML", english);
  }
  void Start() {
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // click and the focus check have to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    Click(0, kTranslated);
    ASSERT_EQ(QApplication::focusWidget(), form_->DBGrid);
  }
  TResourceTable& Table() { return form_->Table(); }
  QAbstractItemModel* Model() { return form_->DBGrid->model(); }
  std::string Cell(int row, int column) { return Model()->index(row, column).data().toString().toStdString(); }
  std::string Note() { return form_->History()->NotePanel()->text().toStdString(); }
  int CurrentRow() { return form_->DBGrid->currentIndex().row(); }
  void Click(int row, int column) { testing_support::ClickCell(form_->DBGrid, row, column); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { testing_support::Key(key, modifiers); }
  // The context menu's items by their accelerators: "&1.按翻译排序", "&2.空白处复制原文".
  void MenuItem(int acceleratorKey) {
    // With no current cell the row is -1, and the menu is opened on row 0 instead.
    testing_support::ContextMenuItem(form_->DBGrid, CurrentRow() < 0 ? 0 : CurrentRow(), kTranslated, form_->pmContext,
                                     acceleratorKey);
  }
  void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }
  // Types a new text into the current Translated cell and leaves the row, which posts it.
  void TypeAndPost(const char* text) {
    Key(Qt::Key_F2);
    // Selecting everything and deleting it clears the old text first, so an empty `text` leaves an
    // empty cell and not the old value.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    testing_support::Type(QString::fromUtf8(text));
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
  }
  void ChooseFile(const QString& entry) { testing_support::PickEntry(form_->cmbFile, entry); }
  std::string TranslatedOf(const char* file, const char* id) {
    // FindRow also makes the row the table's current one, which FieldText then reads. A caller can
    // go on to read other fields of that row, as the import test does with Original.
    EXPECT_TRUE(Table().FindRow(file, id)) << id;
    return Table().FieldText("Translated");
  }

  // Members are destroyed in reverse order, so the form goes first, while the boxes it was given
  // and its folder still exist. German is there for the test that imports another original.
  ProgramFolder folder_{{"English", "Chinese", "German"}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(UndoRedoTest, APostedEditIsUndoneAndRedoneWithEachKey) {
  Start();
  const std::string before = Cell(0, kTranslated);
  TypeAndPost("Neu");
  EXPECT_EQ(Cell(0, kTranslated), "Neu");
  Click(5, kTranslated);  // elsewhere: the undo comes back to the row
  Undo();
  EXPECT_EQ(Cell(0, kTranslated), before);
  EXPECT_EQ(CurrentRow(), 0);
  EXPECT_EQ(Note(), "Undone: edit of vltrcClass/clsAuthorName");
  Redo();
  EXPECT_EQ(Cell(0, kTranslated), "Neu");
  EXPECT_EQ(Note(), "Redone: edit of vltrcClass/clsAuthorName");
  Undo();
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Cell(0, kTranslated), "Neu");
  // Ctrl+Shift+Z has already redone the only step, so this Ctrl+Y finds nothing left and must
  // leave the text alone.
  Redo();
  EXPECT_EQ(Note(), "Nothing to redo");
  EXPECT_EQ(QApplication::focusWidget(), form_->DBGrid);
}

TEST_F(UndoRedoTest, TheGridsMenuUndoesAndRedoesAfterItsOwnItems) {
  Start();
  const QList<QAction*> items = form_->pmContext->actions();
  EXPECT_EQ(items[0], form_->miSortTranslated);
  EXPECT_EQ(items[1], form_->miCopyOriginal);
  auto* undo = form_->pmContext->findChild<QAction*>(QStringLiteral("miUndo"));
  auto* redo = form_->pmContext->findChild<QAction*>(QStringLiteral("miRedo"));
  ASSERT_TRUE(undo && redo);
  // Only the relative order is checked, so other items may stand between the copy item and undo.
  EXPECT_GT(items.indexOf(undo), items.indexOf(form_->miCopyOriginal));
  EXPECT_EQ(undo->text().toStdString(), "&4.撤销\tCtrl+Z");
  EXPECT_EQ(redo->text().toStdString(), "&5.重做\tCtrl+Y");
  const std::string before = Cell(0, kTranslated);
  TypeAndPost("via the menu");
  // Opened with a right click, the menu offers undo and not yet redo.
  testing_support::ClickCell(form_->DBGrid, 0, kTranslated, Qt::RightButton);
  ASSERT_TRUE(form_->pmContext->isVisible());
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  // Closes the menu opened by the right click, because ContextMenuItem opens it again for its own
  // choice.
  testing_support::Key(Qt::Key_Escape);
  testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_4);
  EXPECT_EQ(Cell(0, kTranslated), before);
  testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_5);
  EXPECT_EQ(Cell(0, kTranslated), "via the menu");
}

TEST_F(UndoRedoTest, AnOpenCellEditorKeepsTheKeysForItsOwnText) {
  Start();
  TypeAndPost("posted");
  Key(Qt::Key_F2);
  QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  testing_support::Type(QStringLiteral(" typed"));
  // The line edit has the focus and takes Ctrl+Z itself: "posted typed" goes back to "posted". Had
  // the key reached the table's history, the posted edit would have been undone instead.
  Undo();
  EXPECT_EQ(editor->text().toStdString(), "posted");
  Key(Qt::Key_Escape);
  EXPECT_EQ(Cell(0, kTranslated), "posted");  // the table's history was not touched
  Undo();
  EXPECT_NE(Cell(0, kTranslated), "posted");
}

TEST_F(UndoRedoTest, APendingEditAndACtrlApostropheCopyArePostedThenTakenBack) {
  Start();
  const std::string first = Cell(0, kTranslated);
  const std::string second = Cell(1, kTranslated);
  Click(1, kTranslated);
  // Ctrl+' copies the Translated text of the row above, so row 1 now shows the text of row 0.
  Key(Qt::Key_Apostrophe, Qt::ControlModifier);  // a pending edit, not yet posted
  EXPECT_EQ(Cell(1, kTranslated), first);
  // The pending edit is posted first and so becomes a step of its own, which is then undone. That
  // is why the table is back in Browse and Redo can bring the copied text back.
  Undo();
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(Cell(1, kTranslated), second);
  Redo();
  EXPECT_EQ(Cell(1, kTranslated), first);
}

TEST_F(UndoRedoTest, ADeletedRowComesBackWhereItWasWithItsValues) {
  Start();
  Click(3, 1);
  const std::string id = Cell(3, 1), translated = Cell(3, kTranslated);
  Key(Qt::Key_Delete, Qt::ControlModifier);  // answered with its default, OK
  ASSERT_EQ(Model()->rowCount(), kSampleStrings - 1);
  // Moves the current row away, so that finding it at 3 afterwards shows that the undo moved it
  // there.
  Click(10, 1);
  Undo();
  EXPECT_EQ(Model()->rowCount(), kSampleStrings);
  EXPECT_EQ(Cell(3, 1), id);
  EXPECT_EQ(Cell(3, kTranslated), translated);
  EXPECT_EQ(CurrentRow(), 3);
  // The status panel counts from 1: grid row 3 of 296 rows reads "4/296".
  EXPECT_EQ(form_->StatusPanel1->text().toStdString(), "4/" + std::to_string(kSampleStrings));
  EXPECT_EQ(Note(), "Undone: deletion of vltrcClass/" + id);
  Redo();
  EXPECT_EQ(Model()->rowCount(), kSampleStrings - 1);
}

TEST_F(UndoRedoTest, CopyIntoBlanksIsOneStepAndNullComesBackAsNull) {
  AddUntranslatedString();
  Start();
  ASSERT_EQ(Cell(0, 1), "aaaOnlyInEnglish");
  Click(2, kTranslated);
  TypeAndPost("");  // a blank made by the user: an empty text
  // Two kinds of blank are filled at once: row 0, whose translation is null, and row 2, whose
  // translation is an empty text. A single undo has to give each its own kind back.
  MenuItem(Qt::Key_2);
  EXPECT_EQ(Cell(0, kTranslated), "Only English");
  EXPECT_EQ(Cell(2, kTranslated), Cell(2, 2));
  Undo();
  EXPECT_EQ(Note(), "Undone: copy of originals into 2 blanks");
  EXPECT_EQ(CurrentRow(), 0);
  ASSERT_TRUE(Table().FindRow("vltrcClass", "aaaOnlyInEnglish"));
  // Cell returns a plain string, which cannot express null, so the table itself is asked.
  EXPECT_TRUE(Table().FieldIsNull("Translated"));
  EXPECT_EQ(Cell(2, kTranslated), "");
  EXPECT_EQ(Model()->rowCount(), kSampleStrings + 1);
  Redo();
  EXPECT_EQ(Cell(0, kTranslated), "Only English");
}

TEST_F(UndoRedoTest, UndoAfterASortMovesWithTheRowToItsPlace) {
  Start();
  MenuItem(Qt::Key_1);
  Click(0, kTranslated);
  const std::string id = Cell(0, 1), before = Cell(0, kTranslated);
  TypeAndPost("zzz");
  ASSERT_NE(Cell(0, 1), id);  // the row moved to its place in the translation order
  // After the sort another string stands in row 0. Clicking it means the undo has to find the
  // edited row by itself and follow it back to row 0, where its old text sorts first.
  Click(0, kTranslated);
  Undo();
  EXPECT_EQ(Cell(CurrentRow(), 1), id);
  EXPECT_EQ(Cell(CurrentRow(), kTranslated), before);
  EXPECT_EQ(CurrentRow(), 0);
  Redo();
  EXPECT_EQ(Cell(CurrentRow(), 1), id);
  EXPECT_EQ(Cell(CurrentRow(), kTranslated), "zzz");
  EXPECT_GT(CurrentRow(), 0);
  // RowNumber counts from 1 and the grid from 0, so the table and the grid agree on the current
  // row when they differ by one.
  EXPECT_EQ(CurrentRow(), Table().RowNumber() - 1);
}

TEST_F(UndoRedoTest, UndoOfARowTheFileFilterHidesShowsAllRows) {
  Start();
  const std::string before = Cell(0, kTranslated);
  TypeAndPost("hidden soon");
  ChooseFile("vltrcInsp");
  form_->FilterRow->SetCellText(kTranslated, QStringLiteral("~%"));
  ASSERT_EQ(Cell(0, 0), "vltrcInsp");
  Click(0, kTranslated);
  // The edited row belongs to vltrcClass while the view shows vltrcInsp. To show the row, the undo
  // has to reset both the file box and the filter row, after which all 296 rows are back.
  Undo();
  EXPECT_EQ(form_->cmbFile->currentText().toStdString(), "<All>");
  EXPECT_TRUE(form_->FilterRow->CellText(kTranslated).isEmpty());
  EXPECT_FALSE(Table().Filtered());
  EXPECT_EQ(Model()->rowCount(), kSampleStrings);
  EXPECT_EQ(Cell(CurrentRow(), 1), "clsAuthorName");
  EXPECT_EQ(Cell(CurrentRow(), kTranslated), before);
}

TEST_F(UndoRedoTest, UndoOfADeletionInTheFilteredViewKeepsTheFilter) {
  Start();
  ChooseFile("vltrcInsp");
  const int rows = Model()->rowCount();
  Click(2, 1);
  const std::string id = Cell(2, 1);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  // The deleted row belongs to the file in view, so it can reappear at row 2 without the filter
  // being lifted, unlike in the test before.
  Undo();
  EXPECT_EQ(form_->cmbFile->currentText().toStdString(), "vltrcInsp");
  EXPECT_TRUE(Table().Filtered());
  EXPECT_EQ(Model()->rowCount(), rows);
  EXPECT_EQ(CurrentRow(), 2);
  EXPECT_EQ(Cell(2, 1), id);
}

TEST_F(UndoRedoTest, AStartAfterARunThatDidNotCloseShowsWhatItRecovered) {
  Start();
  TypeAndPost("survives");
  Click(3, 1);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  form_.reset();  // gone without its close: no table file, no settings file
  ASSERT_FALSE(std::filesystem::exists(folder_.TablePath()));
  Start();
  // The two imports of the first start, the edit and the deletion.
  EXPECT_EQ(Note(), "Recovered 4 changes of a run that did not close");
  EXPECT_EQ(Cell(0, kTranslated), "survives");
  EXPECT_EQ(Model()->rowCount(), kSampleStrings - 1);
  EXPECT_EQ(form_->cmbOriginal->currentText().toStdString(), "English");
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Chinese");
  // Takes back only the last change, the deletion, so the count returns from 295 to 296.
  Undo();  // the history came back with the changes
  EXPECT_EQ(Model()->rowCount(), kSampleStrings);
}

TEST_F(UndoRedoTest, AnImportAndASaveAreNotUndoneAndKeepTheHistory) {
  Start();
  const std::string before = Cell(0, kTranslated);
  TypeAndPost("kept across");
  testing_support::Click(form_->btnSave);
  testing_support::PickEntry(form_->cmbOriginal, QStringLiteral("German"));
  ASSERT_EQ(TranslatedOf("vltrcClass", "clsAuthorName"), "kept across");
  // Brings the focus back from the language box to the grid, where Ctrl+Z is handled.
  Click(4, kTranslated);
  Undo();
  EXPECT_EQ(Note(), "Undone: edit of vltrcClass/clsAuthorName");
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsAuthorName"), before);
  EXPECT_EQ(Table().FieldText("Original"), "Name des Autors");  // the import stays
  // The edit was the only step. If the save or the import had been recorded as well, this undo
  // would find something to take back.
  Undo();
  EXPECT_EQ(Note(), "Nothing to undo");
}

}  // namespace
}  // namespace editor
