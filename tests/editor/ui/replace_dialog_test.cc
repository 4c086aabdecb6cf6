// Search and replace through the real window: Ctrl+H goes to the focused widget (the
// grid after a click, or an open cell editor), the dialog's fields get their text as
// typed, its buttons and its list are clicked, and the grid and the table show what
// the replacement did.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/replace_dialog.h"
#include "editor/ui/replace_preview_list.h"
#include "editor/ui/replace_wiring.h"
#include "editor/ui/resource_grid.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::Click;
using testing_support::Key;
using testing_support::ProgramFolder;
using testing_support::Type;

constexpr int kTranslated = 3;
using Column = ReplacePreviewModel::Column;

class ReplaceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ClickGrid(0);
    ASSERT_EQ(QApplication::focusWidget(), form_->DBGrid);
  }

  void ClickGrid(int row) {
    testing_support::ActivationBackTo(form_.get());
    testing_support::ClickCell(form_->DBGrid, row, kTranslated);
  }
  // Ctrl+H where the focus is; the dialog's find text takes the focus.
  ReplaceDialog* OpenDialog() {
    Key(Qt::Key_H, Qt::ControlModifier);
    ReplaceDialog* dialog = form_->Replace().Dialog();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog->findEdit);
    return dialog;
  }
  // Types the find text, Tab, the replacement, and Enter, which previews.
  ReplaceDialog* Preview(const char* find, const char* replacement, bool regex = false) {
    ReplaceDialog* dialog = form_->Replace().Dialog();
    if (dialog && dialog->isVisible()) {
      testing_support::ActivationBackTo(dialog);  // the window manager's part of a click on it
      Click(dialog->findEdit);
    } else {
      dialog = OpenDialog();
    }
    if (!dialog) return nullptr;
    if (dialog->regexBox->isChecked() != regex) {
      Click(dialog->regexBox);
      Click(dialog->findEdit);
    }
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(QString::fromUtf8(find));
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->replaceEdit);
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(QString::fromUtf8(replacement));
    Key(Qt::Key_Return);
    return dialog;
  }
  std::string Entry(ReplaceDialog* dialog, int row, int column) {
    return dialog->previewList->model()->index(row, column).data().toString().toStdString();
  }
  int Entries(ReplaceDialog* dialog) { return dialog->previewList->model()->rowCount(); }
  std::string Note(ReplaceDialog* dialog) { return dialog->noteLabel->text().toStdString(); }
  // Every Translated text, in the grid's order.
  std::vector<QString> Translations() {
    std::vector<QString> texts;
    QAbstractItemModel* model = form_->DBGrid->model();
    for (int row = 0; row < model->rowCount(); ++row) texts.push_back(model->index(row, kTranslated).data().toString());
    return texts;
  }
  std::string TranslatedOf(const char* file, const char* id) {
    EXPECT_TRUE(form_->Table().FindRow(file, id)) << id;
    return form_->Table().FieldText("Translated");
  }
  std::string HistoryNote() { return form_->History()->NotePanel()->text().toStdString(); }

  ProgramFolder folder_;
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(ReplaceDialogTest, ReplaceAllFromTheGridIsOneStepThatCtrlZTakesBackWhole) {
  const std::vector<QString> before = Translations();
  std::vector<QString> expected = before;
  int rows = 0;
  for (QString& text : expected) rows += text.contains(QString::fromUtf8("带区")) ? (text.replace(QString::fromUtf8("带区"), QString::fromUtf8("频带")), 1) : 0;
  ASSERT_GT(rows, 2);

  ReplaceDialog* dialog = Preview("带区", "频带");
  ASSERT_TRUE(dialog);
  ASSERT_EQ(Entries(dialog), rows);
  EXPECT_EQ(Entry(dialog, 0, Column::kResFile), "vltrcClass");
  EXPECT_EQ(Entry(dialog, 0, Column::kResId), "clsBand");
  EXPECT_EQ(Entry(dialog, 0, Column::kBefore), "带区");
  EXPECT_EQ(Entry(dialog, 0, Column::kAfter), "频带");
  const QString marked =
      dialog->previewList->model()->index(1, Column::kAfter).data(ReplacePreviewModel::kMarkedRole).toString();
  EXPECT_TRUE(marked.contains(QString::fromUtf8("子<span style=\"background-color:#ffd966;color:#000000\">频带</span>")))
      << marked.toStdString();
  EXPECT_EQ(Translations(), before);  // nothing changes before the translator says so

  Click(dialog->replaceAllButton);
  EXPECT_EQ(Note(dialog), "已替换 " + std::to_string(rows) + " 行");
  EXPECT_EQ(Translations(), expected);
  EXPECT_EQ(Entries(dialog), 0);
  EXPECT_FALSE(dialog->replaceAllButton->isEnabled());

  ClickGrid(5);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Translations(), before);
  EXPECT_EQ(HistoryNote(), "Undone: replacement in " + std::to_string(rows) + " texts");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Translations(), expected);
}

TEST_F(ReplaceDialogTest, ReplaceOneMakesTheSelectedChangeAndSelectsTheNext) {
  ReplaceDialog* dialog = Preview("带区", "频带");
  ASSERT_TRUE(dialog);
  const int entries = Entries(dialog);
  const std::string second = Entry(dialog, 1, Column::kResId), third = Entry(dialog, 2, Column::kResId);
  testing_support::ClickCell(dialog->previewList, 1, Column::kBefore);
  Click(dialog->replaceButton);
  EXPECT_EQ(Note(dialog), "已替换 1 行");
  EXPECT_EQ(Entries(dialog), entries - 1);
  EXPECT_EQ(TranslatedOf("vltrcClass", second.c_str()), "子频带");
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsBand"), "带区");
  EXPECT_EQ(dialog->previewList->currentIndex().row(), 1);
  EXPECT_EQ(Entry(dialog, 1, Column::kResId), third);
  // Enter on an entry shows its row in the grid, and makes no preview.
  testing_support::ClickCell(dialog->previewList, 2, Column::kResId);
  Key(Qt::Key_Return);
  const int current = form_->DBGrid->currentIndex().row();
  EXPECT_EQ(form_->DBGrid->model()->index(current, 1).data().toString().toStdString(), Entry(dialog, 2, Column::kResId));
  EXPECT_EQ(Entries(dialog), entries - 1);
  ClickGrid(0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(TranslatedOf("vltrcClass", second.c_str()), "子带区");
}

TEST_F(ReplaceDialogTest, ARegularExpressionFillsInItsGroups) {
  ReplaceDialog* dialog = Preview("^(子|主)(带区|数据)$", "$2-$1", true);
  ASSERT_TRUE(dialog);
  ASSERT_EQ(Entries(dialog), 2) << Note(dialog);
  EXPECT_EQ(Entry(dialog, 0, Column::kAfter), "带区-子");
  Click(dialog->replaceAllButton);
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsBandChild"), "带区-子");
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsBandMasterData"), "数据-主");
}

TEST_F(ReplaceDialogTest, TheFindingsAChangeBringsAndChangesThatCannotBeStoredAreShown) {
  // Texts are compared in their plain form: "复制(&C)" is stored "复制(&amp;C)".
  ReplaceDialog* dialog = Preview("复制(&C)", "复制");
  ASSERT_TRUE(dialog);
  ASSERT_GE(Entries(dialog), 1);
  EXPECT_EQ(Entry(dialog, 0, Column::kBefore), "复制(&C)");
  EXPECT_NE(Entry(dialog, 0, Column::kProblems).find("accelerator"), std::string::npos)
      << Entry(dialog, 0, Column::kProblems);
  // Beyond the field's width: listed, marked, and never stored.
  const std::string longer(300, 'x');
  dialog = Preview("带区", longer.c_str());
  ASSERT_TRUE(dialog);
  ASSERT_GT(Entries(dialog), 0);
  EXPECT_EQ(Entry(dialog, 0, Column::kProblems).rfind("无法保存: ", 0), 0u) << Entry(dialog, 0, Column::kProblems);
  const std::vector<QString> before = Translations();
  Click(dialog->replaceAllButton);
  EXPECT_EQ(Note(dialog), "已替换 0 行; " + std::to_string(Entries(dialog)) + " 行无法保存, 未替换");
  EXPECT_EQ(Translations(), before);
  // "&" typed as itself is stored as a reference.
  dialog = Preview("作者姓名", "作者 & 姓名");
  Click(dialog->replaceAllButton);
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsAuthorName"), "作者 &amp; 姓名");
}

TEST_F(ReplaceDialogTest, AnInvalidPatternIsSaidWithItsMessage) {
  const std::size_t failuresBefore = testing_support::ApplicationBoxes().shown.size();
  ReplaceDialog* dialog = Preview("(unclosed", "x", true);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Entries(dialog), 0);
  EXPECT_NE(Note(dialog).find("无法查找: "), std::string::npos);
  EXPECT_NE(Note(dialog).find("missing closing parenthesis"), std::string::npos) << Note(dialog);
  EXPECT_FALSE(dialog->replaceAllButton->isEnabled());
  // A replacement naming a group the pattern lacks.
  dialog = Preview("(带区)", "$7", true);
  EXPECT_NE(Note(dialog).find("cannot be filled in"), std::string::npos) << Note(dialog);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(testing_support::ApplicationBoxes().shown.size(), failuresBefore);  // no failure reached the handler
}

TEST_F(ReplaceDialogTest, MatchesInTheOriginalAreListedReadOnlyAndTheScopeIsHeld) {
  ReplaceDialog* dialog = Preview("Band", "x");
  ASSERT_TRUE(dialog);
  ASSERT_GT(Entries(dialog), 0);
  EXPECT_EQ(dialog->Session().ChangeCount(), 0u);
  EXPECT_EQ(Entry(dialog, 0, Column::kBefore), "Band");
  EXPECT_EQ(Entry(dialog, 0, Column::kProblems), "原文 (只读)");
  EXPECT_FALSE(dialog->replaceAllButton->isEnabled());

  // The rows in view, then all rows, which a replace reaches by lifting the file filter.
  testing_support::ActivationBackTo(form_.get());
  testing_support::PickEntry(form_->cmbFile, QStringLiteral("vltrcDesgn"));
  dialog = Preview("报表", "报告");
  const int inView = Entries(dialog);
  Click(dialog->scopeGroup->button(1));
  Click(dialog->previewButton);
  const int all = Entries(dialog);
  EXPECT_EQ(inView, 4);
  EXPECT_EQ(all, 13);
  Click(dialog->replaceAllButton);
  EXPECT_EQ(Note(dialog), "已替换 13 行");
  EXPECT_EQ(form_->cmbFile->currentIndex(), 0);
  EXPECT_EQ(form_->DBGrid->model()->rowCount(), 296);
}

TEST_F(ReplaceDialogTest, CtrlHOpensTheDialogFromTheHeadBarsBoxesToo) {
  Click(form_->cmbTranslated->lineEdit());
  ASSERT_TRUE(QApplication::focusWidget() == form_->cmbTranslated ||
              QApplication::focusWidget() == form_->cmbTranslated->lineEdit());
  ReplaceDialog* dialog = OpenDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(form_->cmbTranslated->currentText(), QStringLiteral("Chinese"));  // nothing typed into the box
  Key(Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ReplaceDialogTest, AnEditTypedMeanwhileIsPostedOrSkippedAndSaid) {
  // Ctrl+H in an open cell editor: what was typed stays and the preview posts it.
  ClickGrid(1);
  Key(Qt::Key_F2);
  Key(Qt::Key_End);
  Type(QStringLiteral("!"));
  ReplaceDialog* dialog = Preview("带区", "频带");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(form_->Table().State(), RowState::Browse);
  EXPECT_EQ(Entry(dialog, 0, Column::kBefore), "带区!");
  // A row edited in the grid after the preview is left as the translator typed it.
  ClickGrid(2);
  Key(Qt::Key_F2);
  Key(Qt::Key_Home);
  Type(QStringLiteral("新"));
  Key(Qt::Key_Return);
  Key(Qt::Key_Down);
  const int entries = Entries(dialog);
  Click(dialog->replaceAllButton);
  EXPECT_EQ(Note(dialog), "已替换 " + std::to_string(entries - 1) + " 行; 1 行自预览后已更改, 已跳过");
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsBandChild"), "新子带区");
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsBand"), "频带!");
}

}  // namespace
}  // namespace editor
