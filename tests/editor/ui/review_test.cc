// The translation checks in the real window: the progress panel, the marks and
// tooltips of the Translated cells, the current row's findings while typing, the
// "only the rows with findings" menu item with the file filter, and the jump keys.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/review_ui.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::ProgramFolder;

constexpr int kTranslated = 3;

class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The translation in progress stands in for the default target language, so
    // that the first start shows it without an import of its own.
    std::filesystem::copy(testing_support::SamplesDir() / "Spanish", folder_.Dir() / "Chinese");
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    Click(0, kTranslated);
  }
  TResourceTable& Table() { return form_->Table(); }
  ReviewUi& Review() { return form_->Review(); }
  std::string Panel() { return Review().StatusPanel3->text().toStdString(); }
  std::string Findings() { return Review().StatusFindings->text().toStdString(); }
  std::string CurrentId() { return Table().FieldText("ResID"); }
  QModelIndex Index(int row, int column) { return form_->DBGrid->model()->index(row, column); }
  void Click(int row, int column) { testing_support::ClickCell(form_->DBGrid, row, column); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { testing_support::Key(key, modifiers); }
  void ChooseFile(const QString& entry) { testing_support::PickEntry(form_->cmbFile, entry); }
  // The context menu's "&3.只显示有问题的行", by its accelerator.
  void ChooseRowsToReview() {
    const int row = std::max(form_->DBGrid->currentIndex().row(), 0);
    testing_support::ContextMenuItem(form_->DBGrid, row, kTranslated, form_->pmContext, Qt::Key_3);
  }
  // Whether the menu, opened with a right click, shows the item checked.
  bool RowsToReviewChecked() {
    const int row = std::max(form_->DBGrid->currentIndex().row(), 0);
    testing_support::ClickCell(form_->DBGrid, row, kTranslated, Qt::RightButton);
    EXPECT_TRUE(form_->pmContext->isVisible());
    const bool checked = Review().miRowsToReview->isChecked();
    testing_support::Key(Qt::Key_Escape);
    return checked;
  }

  ProgramFolder folder_{{"English"}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(ReviewTest, TheThirdPanelShowsTheProgressOfTheRowsInView) {
  EXPECT_EQ(Panel(), "Translated 269 of 296 (90.8 %) \u00B7 4 errors \u00B7 4 warnings");
  EXPECT_EQ(form_->StatusPanel1->text().toStdString(), "1/296");  // the specified panel stays as it was
  ChooseFile("vltrcExports");
  EXPECT_EQ(Panel(), "Translated 56 of 72 (77.7 %) \u00B7 1 error \u00B7 0 warnings");
  EXPECT_EQ(form_->StatusPanel1->text().toStdString(), "1/72");
  EXPECT_NE(Review().StatusPanel3->toolTip().toStdString().find("Translated 269 of 296"), std::string::npos);
}

TEST_F(ReviewTest, JumpKeysGoToTheRowsToReviewAndShowTheirFindings) {
  ASSERT_EQ(QApplication::focusWidget(), form_->DBGrid);
  Key(Qt::Key_F8);
  EXPECT_EQ(CurrentId(), "clsPageOfPages");
  EXPECT_EQ(form_->DBGrid->currentIndex().column(), kTranslated);
  EXPECT_EQ(Findings(), "error: format: %s takes a string where %d of the original takes an integer (argument 1)");
  Key(Qt::Key_F8);
  EXPECT_EQ(CurrentId(), "clsPreview");
  EXPECT_EQ(Findings().rfind("warning: blanks:", 0), 0u);
  Key(Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), "clsPageOfPages");
  Key(Qt::Key_F8, Qt::ShiftModifier);  // round past the start
  EXPECT_EQ(CurrentId(), "insHintWordWrap");
  Key(Qt::Key_F8, Qt::ControlModifier);  // round past the end, to the first without a translation
  EXPECT_EQ(CurrentId(), "dsgSpaceHoriz");
  Key(Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), "insHintWordWrap");
  EXPECT_EQ(Findings(), "warning: untranslated: the string has no translation yet");
  EXPECT_EQ(form_->StatusPanel1->text().toStdString(),
            std::to_string(*Table().CurrentPosition() + 1) + "/296");
}

TEST_F(ReviewTest, CellsWithFindingsAreMarkedAndTellThemInTheirTooltip) {
  ASSERT_TRUE(Table().FindRow("vltrcDesgn", "dsgSaveAs"));
  const int row = static_cast<int>(*Table().CurrentPosition());
  EXPECT_TRUE(Index(row, kTranslated).data(Qt::DecorationRole).isValid());
  EXPECT_EQ(Index(row, kTranslated).data(Qt::ToolTipRole).toString().toStdString(),
            "error: accelerator: the translation has 2 accelerators (&G, &c) where the original has one (&a)");
  EXPECT_FALSE(Index(row, 2).data(Qt::DecorationRole).isValid());  // only the Translated cell
  EXPECT_FALSE(Index(row - 1, kTranslated).data(Qt::DecorationRole).isValid());
  EXPECT_FALSE(Index(row - 1, kTranslated).data(Qt::ToolTipRole).isValid());
}

TEST_F(ReviewTest, FindingsFollowTheTranslatorTypingAndPosting) {
  Key(Qt::Key_F8);  // clsPageOfPages: "Página %d de %s"
  ASSERT_EQ(CurrentId(), "clsPageOfPages");
  Key(Qt::Key_F2);
  ASSERT_NE(QApplication::focusWidget(), form_->DBGrid);  // the cell's editor
  Key(Qt::Key_End);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Findings(),
            "error: format: '%' is no Format specifier and makes Format fail; write %% for a percent sign  (+1 more)");
  testing_support::Type(QStringLiteral("d"));
  EXPECT_EQ(Findings(), "");
  EXPECT_EQ(Panel(), "Translated 269 of 296 (90.8 %) \u00B7 3 errors \u00B7 4 warnings");  // as typed
  Key(Qt::Key_Return);
  Key(Qt::Key_Down);  // posts
  EXPECT_EQ(Panel(), "Translated 269 of 296 (90.8 %) \u00B7 3 errors \u00B7 4 warnings");
  ASSERT_TRUE(Table().FindRow("vltrcClass", "clsPageOfPages"));
  EXPECT_EQ(Table().FieldText("Translated"), "Página %d de %d");
}

TEST_F(ReviewTest, OnlyTheRowsWithFindingsCombineWithTheFileFilter) {
  const QList<QAction*> items = form_->pmContext->actions();
  ASSERT_GE(items.size(), 3);  // the two the grid always had, then this one (undo and redo follow)
  EXPECT_EQ(items[2], Review().miRowsToReview);
  EXPECT_EQ(items[2]->text().toStdString(), "&3.只显示有问题的行");

  ChooseRowsToReview();
  EXPECT_TRUE(Review().miRowsToReview->isChecked());
  EXPECT_EQ(Table().RowCount(), 35);  // 27 untranslated, 4 with errors, 4 with warnings
  EXPECT_EQ(Panel(), "Translated 8 of 35 (22.8 %) \u00B7 4 errors \u00B7 4 warnings");
  ChooseFile("vltrcDesgn");
  EXPECT_EQ(Table().RowCount(), 8);
  ChooseFile("<All>");
  EXPECT_EQ(Table().RowCount(), 35);

  // Fixed rows stay in view until the filter changes, as posted rows do.
  Key(Qt::Key_F8);
  EXPECT_TRUE(RowsToReviewChecked());
  ChooseRowsToReview();
  EXPECT_FALSE(Review().miRowsToReview->isChecked());
  EXPECT_EQ(Table().RowCount(), 296);

  // The export switches filtering off, and the mark follows.
  ChooseRowsToReview();
  testing_support::Click(form_->btnSave);
  EXPECT_EQ(Table().RowCount(), 296);
  EXPECT_FALSE(RowsToReviewChecked());

  // Closing while only those rows show still saves every row.
  ChooseRowsToReview();
  form_->ShutDown();
  TResourceTable saved;
  saved.OpenFromFile(folder_.TablePath());
  EXPECT_EQ(saved.RowCount(), 296);
}

}  // namespace
}  // namespace editor
