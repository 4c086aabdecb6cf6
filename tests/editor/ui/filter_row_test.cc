// The filter row, its drop-down entries, the "Custom filter" dialog and the find
// dialog, through the real window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <set>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/custom_filter_dialog.h"
#include "editor/ui/filter_header.h"
#include "editor/ui/find_dialog.h"
#include "editor/ui/resource_grid.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::Click;
using testing_support::ClickCell;
using testing_support::Focus;
using testing_support::Key;
using testing_support::PickEntry;
using testing_support::ProgramFolder;
using testing_support::Type;
using testing_support::WhenDialogOpens;

// Drives the main window with clicks and keys and reads the outcome from the table's filter text,
// the grid's rows and the recorded message boxes. A condition typed in a cell, picked from its
// drop-down or built in the dialog ends as text in that cell, and the cells together become one
// filter expression on the table. The two find tests start from the grid's current cell instead
// and follow where it moves. Row counts are measured against the 296 sample strings that a fresh
// start imports.
constexpr int kSampleStrings = 296;
constexpr int kTranslated = 3;

// googletest builds a new fixture for each test, so a filter or an added row does not carry over
// to the next one.
class FilterRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = folder_.Start(boxes_);
    form_->show();
    // Typed keys need an active window; a fatal failure here also keeps the test body from
    // running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  TResourceTable& Table() { return form_->Table(); }
  int Rows() { return form_->DBGrid->model()->rowCount(); }
  // Clicks into the cell, replaces its text at the keyboard and presses Enter.
  void TypeInCell(int column, const char* text) {
    Click(form_->FilterRow->Cell(column)->lineEdit());
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    Type(QString::fromUtf8(text));
    Key(Qt::Key_Return);
  }
  void Pick(int column, int entry) { PickEntry(form_->FilterRow->Cell(column), entry); }
  void ChooseFile(const QString& entry) { PickEntry(form_->cmbFile, entry); }
  // Reads column 0 through the grid's model, so it tells which files are left after filtering; the
  // set folds repeated names.
  std::set<std::string> FilesShown() {
    std::set<std::string> files;
    for (int row = 0; row < Rows(); ++row) {
      files.insert(form_->DBGrid->model()->index(row, 0).data().toString().toStdString());
    }
    return files;
  }

  ProgramFolder folder_;
  platform::RecordingMessageBoxes boxes_;
  // Declared last and so destroyed first, while the folder and the message boxes it was started
  // with still exist.
  std::unique_ptr<TMainForm> form_;
};

TEST_F(FilterRowTest, EnterAppliesTheRowOverAllFilesWhileTheFileChoiceStays) {
  ChooseFile("vltrcInsp");
  TypeInCell(2, "~%name%");
  EXPECT_EQ(Table().Filter(), " [Original] Like '%name%'");
  EXPECT_TRUE(Table().Filtered());
  EXPECT_EQ(form_->cmbFile->currentText().toStdString(), "vltrcInsp");
  // More than one file shows that the typed filter replaced the narrowing to vltrcInsp, though the
  // box still names it.
  EXPECT_GT(FilesShown().size(), 1u);
  for (int row = 0; row < Rows(); ++row) {
    EXPECT_NE(form_->DBGrid->model()->index(row, 2).data().toString().toLower().indexOf("name"), -1);
  }
  ChooseFile("vltrcDesgn");  // a file choice empties every cell
  EXPECT_EQ(form_->FilterRow->CellText(2).toStdString(), "");
  EXPECT_EQ(FilesShown(), std::set<std::string>{"vltrcDesgn"});
}

TEST_F(FilterRowTest, EnterAppliesWhatWasTypedWhereTheFocusIs) {
  Click(form_->FilterRow->Cell(kTranslated)->lineEdit());
  // The cell's combo box holds the focus and hands keys to its line edit itself.
  EXPECT_EQ(Focus(), form_->FilterRow->Cell(kTranslated));
  Type("=Null");
  Key(Qt::Key_Enter);  // the keypad's Enter as well as Return
  EXPECT_EQ(Table().Filter(), " [Translated] IS NULL");
  EXPECT_EQ(Rows(), 0);
  // Emptying the cell takes its condition out; joined by AND with IS NULL, the next filter would
  // find no row.
  TypeInCell(kTranslated, "");
  TypeInCell(2, "~%print%");
  EXPECT_GT(Rows(), 0);
  EXPECT_LT(Rows(), kSampleStrings);
  for (int row = 0; row < Rows(); ++row) {
    EXPECT_NE(form_->DBGrid->model()->index(row, 2).data().toString().toLower().indexOf("print"), -1);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(FilterRowTest, CellsJoinWithAndAndAConditionOnResFileNarrowsToOneFile) {
  TypeInCell(0, "=vltrcClass");
  TypeInCell(1, "cls% | 'x''y'");
  // The bar splits the cell into two Like terms joined by OR, and the brackets keep the AND
  // applying to both. The doubled quote stands for one quote and stays doubled in the expression.
  EXPECT_EQ(Table().Filter(), " [ResFile] = 'vltrcClass' AND ( [ResID] Like 'cls%' OR  [ResID] Like 'x''y')");
  EXPECT_EQ(FilesShown(), std::set<std::string>{"vltrcClass"});
}

TEST_F(FilterRowTest, RefusedCellShowsItsMessageAndChangesNothing) {
  TypeInCell(2, "~%name%");
  const std::string before = Table().Filter();
  const int rows = Rows();
  TypeInCell(3, "'unclosed");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Quote is absent: 'unclosed");
  // One refused cell stops the whole row from being applied, so the earlier condition on Original
  // stays in force.
  EXPECT_EQ(Table().Filter(), before);
  EXPECT_EQ(Rows(), rows);
}

TEST_F(FilterRowTest, ClearFilterEntryShowsEveryRowWhateverTheFileChoice) {
  ChooseFile("vltrcInsp");
  TypeInCell(3, "<>Null");
  Pick(kTranslated, 0);  // "(取消过滤)"
  // All 296 rows, not just those of vltrcInsp: clearing does not fall back to the file named in
  // the box.
  EXPECT_EQ(Rows(), kSampleStrings);
  EXPECT_EQ(form_->FilterRow->CellText(kTranslated).toStdString(), "");
  EXPECT_EQ(form_->cmbFile->currentText().toStdString(), "vltrcInsp");
}

TEST_F(FilterRowTest, NotEmptyTellsNullFromAnAssignedEmptyText) {
  // One row with Translated never assigned, one with an empty text assigned.
  Table().BeginInsert();
  Table().SetFieldText("ResFile", "vltrcClass");
  Table().SetFieldText("ResID", "zzNull");
  Table().PostRow();
  ASSERT_TRUE(Table().FindRow("vltrcClass", "clsAuthorName"));
  Table().BeginEdit();
  Table().SetFieldText("Translated", "");
  Table().PostRow();
  Pick(kTranslated, 3);  // "(非空)"
  EXPECT_EQ(form_->FilterRow->CellText(kTranslated).toStdString(), "<>Null");
  // 296 samples + 1 added row - 1 null = 296.
  EXPECT_EQ(Rows(), kSampleStrings);  // the empty text still shows, the null row does not
  Pick(kTranslated, 4);  // "(空)"
  // Only zzNull: the empty text given to clsAuthorName does not count as null.
  EXPECT_EQ(Rows(), 1);
  Pick(kTranslated, 2);  // "(全部)"
  EXPECT_EQ(Rows(), kSampleStrings + 1);
}

TEST_F(FilterRowTest, CustomDialogOpensWithTheConditionAndWritesItsEntries) {
  TypeInCell(kTranslated, "=a OR ~b%");
  // Set up before the pick, because the pick returns only after the dialog has been dealt with.
  WhenDialogOpens([](QWidget* widget) {
    auto* dialog = qobject_cast<CustomFilterDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Custom filter");
    EXPECT_EQ(dialog->operator1->currentText().toStdString(), "等于");
    EXPECT_EQ(dialog->value1->text().toStdString(), "a");
    // The typed ~b% is split into the operator for "begins with" and the bare value b; the percent
    // sign belongs to the operator.
    EXPECT_EQ(dialog->operator2->currentText().toStdString(), "以此起始");
    EXPECT_EQ(dialog->value2->text().toStdString(), "b");
    EXPECT_TRUE(dialog->orButton->isChecked());
    EXPECT_EQ(dialog->operator1->count(), 19);
    PickEntry(dialog->operator1, 11);  // "包含"
    Click(dialog->value1);
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("name");
    PickEntry(dialog->operator2, 0);
    Click(dialog->value2);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    Click(dialog->andButton);
    Click(dialog->value2);
    Key(Qt::Key_Return);  // "OK" is the default button
  });
  Pick(kTranslated, 1);  // "(自定义...)"
  // The operator for "contains" puts a percent sign on each side of name. The second condition,
  // with entry 0 and no value, leaves no trace, and neither does the AND.
  EXPECT_EQ(form_->FilterRow->CellText(kTranslated).toStdString(), "~%name%");
  EXPECT_EQ(Table().Filter(), " [Translated] Like '%name%'");
}

TEST_F(FilterRowTest, CustomDialogCancelChangesNothing) {
  TypeInCell(kTranslated, "=a");
  const std::string before = Table().Filter();
  WhenDialogOpens([](QWidget*) { Key(Qt::Key_Escape); });
  Pick(kTranslated, 1);
  EXPECT_EQ(form_->FilterRow->CellText(kTranslated).toStdString(), "=a");
  EXPECT_EQ(Table().Filter(), before);
}

TEST_F(FilterRowTest, FindWithAllColumnsHitsAnyColumnAndAMissLeavesTheRow) {
  ClickCell(form_->DBGrid, 0, 0);
  std::string hitId;
  int rowAfterMiss = -1;
  WhenDialogOpens([&](QWidget* widget) {
    auto* dialog = qobject_cast<FindDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "查找字符");
    // The box opens on the column of the current cell, which the click above put in column 0.
    EXPECT_EQ(dialog->columnBox->currentText().toStdString(), "ResFile");
    EXPECT_TRUE(dialog->ignoreFormatBox->isChecked());
    EXPECT_FALSE(dialog->ignoreCaseBox->isChecked());
    EXPECT_EQ(Focus(), dialog->whatBox);
    PickEntry(dialog->columnBox, dialog->columnBox->count() - 1);  // "<All>"
    Click(dialog->whatBox->lineEdit());
    Type("Object inspector");
    Key(Qt::Key_Return);  // "下一个&F"
    hitId = form_->DBGrid->model()->index(form_->DBGrid->currentIndex().row(), 1).data().toString().toStdString();
    EXPECT_EQ(form_->DBGrid->currentIndex().column(), 2);
    Click(dialog->whatBox->lineEdit());
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("no such text anywhere");
    Click(dialog->findNextButton);
    rowAfterMiss = form_->DBGrid->currentIndex().row();
    EXPECT_EQ(dialog->whatBox->count(), 2);  // both texts remembered
    Click(dialog->closeButton);
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(hitId, "dsgObjectInspector");  // the first row, in key order, holding the text
  // The table counts rows from 1 and the grid from 0; equality shows that the two stand on the
  // same row.
  EXPECT_EQ(Table().RowNumber(), rowAfterMiss + 1);
  EXPECT_EQ(Table().FieldText("ResID"), "dsgObjectInspector");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(FilterRowTest, TheFindDialogMovesAsideFromTheCellItFound) {
  QTableView* grid = form_->DBGrid;
  ClickCell(grid, 0, 0);
  // Set only once the cell has a visible rectangle. A null rectangle intersects nothing, so
  // without this flag the overlap check could pass with the cell out of view.
  bool found = false;
  WhenDialogOpens([&](QWidget* widget) {
    auto* dialog = qobject_cast<FindDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->move(grid->viewport()->mapToGlobal(QPoint(0, 0)));  // dragged over the top rows
    PickEntry(dialog->columnBox, dialog->columnBox->count() - 1);  // "<All>"
    Click(dialog->whatBox->lineEdit());
    Type("Author's name");
    Key(Qt::Key_Return);
    // The hit lies in the row the search started from, so that row must not be skipped.
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 2));
    const QRect cell = grid->visualRect(grid->currentIndex());
    found = !cell.isEmpty();
    // visualRect is in viewport coordinates and frameGeometry in screen ones, window frame
    // included, so the cell is mapped to the screen before the two are compared.
    EXPECT_FALSE(dialog->frameGeometry().intersects(QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size())));
    Key(Qt::Key_Escape);
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace editor
