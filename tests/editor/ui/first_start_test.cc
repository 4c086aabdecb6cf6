// Start-up and shut-down through the real window: the first start beside the samples,
// later starts from the table file, the settings rules and the failure paths.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/resource_grid.h"
#include "platform/failures.h"
#include "ui_test_support.h"

namespace editor {
namespace {

using testing_support::ApplicationBoxes;
using testing_support::ProgramFolder;

// Starts the window on a folder prepared by the test and checks both the window and the files left
// behind. What a start does depends on the table file: without it, or with no rows in it, the
// default pair English and Chinese is imported; with rows in it, they come from there and only the
// language boxes follow Parlivo.INI. ShutDown writes both files, so the tests call it before they
// alter them or start again.
constexpr int kSampleStrings = 296;  // the four sample files hold 72 + 76 + 72 + 76

// Text as the grid shows it; data that is absent and data that is empty both come out as an empty
// string.
std::string Cell(TMainForm& form, int row, int column) {
  return form.DBGrid->model()->index(row, column).data().toString().toStdString();
}

TEST(FirstStart, ImportsEnglishBesideChinese) {
  ProgramFolder folder;
  platform::RecordingMessageBoxes boxes;
  auto form = folder.Start(boxes);
  EXPECT_EQ(form->windowTitle().toStdString(), "Vellumtide Resource Tanslating");
  EXPECT_EQ(form->cmbOriginal->currentText().toStdString(), "English");
  EXPECT_EQ(form->cmbTranslated->currentText().toStdString(), "Chinese");
  EXPECT_EQ(form->cmbFile->currentText().toStdString(), "<All>");
  // "<All>" and the four sample files.
  EXPECT_EQ(form->cmbFile->count(), 5);
  EXPECT_EQ(form->cmbOriginal->count(), 32);
  EXPECT_TRUE(form->chkNoBOM->isChecked());
  EXPECT_EQ(form->DBGrid->model()->rowCount(), kSampleStrings);
  EXPECT_EQ(form->StatusPanel1->text().toStdString(), std::to_string(kSampleStrings) + "/" + std::to_string(kSampleStrings));
  // The first row in key order.
  EXPECT_EQ(Cell(*form, 0, 0), "vltrcClass");
  EXPECT_EQ(Cell(*form, 0, 1), "clsAuthorName");
  EXPECT_EQ(Cell(*form, 0, 2), "Author's name");
  EXPECT_FALSE(Cell(*form, 0, 3).empty());
  EXPECT_TRUE(boxes.shown.empty());

  form->ShutDown();
  EXPECT_EQ(folder.Read("Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
  EXPECT_TRUE(folder.Read("Parlivo.XML").starts_with("<xml xmlns:s="));
}

TEST(SecondStart, OpensTheTableFileWithoutReadingResourceFiles) {
  ProgramFolder folder;
  platform::RecordingMessageBoxes boxes;
  {
    auto form = folder.Start(boxes);
    // ShutDown writes the table file and the end of the block destroys the window, so the next
    // start stands alone.
    form->ShutDown();
  }
  folder.Write("Parlivo.INI", "Original=german\r\nTranslated=French\r\n");
  // With both folders gone there is nothing to import, so the rows below can only come from the
  // table file.
  std::filesystem::remove_all(folder.Path("English"));
  std::filesystem::remove_all(folder.Path("Chinese"));
  auto form = folder.Start(boxes);
  EXPECT_EQ(form->DBGrid->model()->rowCount(), kSampleStrings);
  EXPECT_EQ(form->cmbOriginal->currentText().toStdString(), "German");  // matched regardless of case
  EXPECT_EQ(form->cmbTranslated->currentText().toStdString(), "French");
  EXPECT_EQ(form->StatusPanel1->text().toStdString(), "");  // no move since the open
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(Settings, UnknownLanguageLeavesTheComboEmptyAndIsSavedEmpty) {
  ProgramFolder folder;
  platform::RecordingMessageBoxes boxes;
  { folder.Start(boxes)->ShutDown(); }
  // The Translated line is missing altogether, and it ends the same way as a name the box does not
  // list.
  folder.Write("Parlivo.INI", "Original=Klingon\r\n");
  auto form = folder.Start(boxes);
  EXPECT_EQ(form->cmbOriginal->currentText().toStdString(), "");
  EXPECT_EQ(form->cmbTranslated->currentText().toStdString(), "");
  form->ShutDown();
  EXPECT_EQ(folder.Read("Parlivo.INI"), "Original=\r\nTranslated=\r\n");
}

TEST(Settings, WithoutATableFileTheSettingsAreIgnored) {
  // German has its own folder here, so the default pair below shows that the settings were not
  // used, not that German was unavailable.
  ProgramFolder folder({"English", "Chinese", "German"});
  folder.Write("Parlivo.INI", "Original=German\r\nTranslated=German\r\n");
  platform::RecordingMessageBoxes boxes;
  auto form = folder.Start(boxes);
  EXPECT_EQ(form->cmbOriginal->currentText().toStdString(), "English");
  EXPECT_EQ(form->cmbTranslated->currentText().toStdString(), "Chinese");
}

TEST(Settings, AnEmptyTableFileIsFilledWithTheDefaultPair) {
  ProgramFolder folder;
  platform::RecordingMessageBoxes boxes;
  {
    auto form = folder.Start(boxes);
    form->Table().MoveToFirst();
    while (form->Table().RowCount() > 0) form->Table().DeleteRow();
    // Leaves a table file that exists but has no rows; the next start treats it like a first one
    // and passes over the settings.
    form->ShutDown();
  }
  folder.Write("Parlivo.INI", "Original=German\r\nTranslated=French\r\n");
  auto form = folder.Start(boxes);
  EXPECT_EQ(form->cmbOriginal->currentText().toStdString(), "English");
  EXPECT_EQ(form->cmbTranslated->currentText().toStdString(), "Chinese");
  EXPECT_EQ(form->DBGrid->model()->rowCount(), kSampleStrings);
}

TEST(StartFailure, MissingChineseShowsTheMissingFileBoxThenTheWindowWithTranslatedEmpty) {
  ProgramFolder folder({"English"});
  platform::RecordingMessageBoxes boxes;
  // The recorder is shared between tests, so boxes left from an earlier one would upset the count.
  ApplicationBoxes().shown.clear();
  auto form = folder.Start(boxes);
  // One box for the whole language: the import ends at the first missing file and does not report
  // the others.
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);
  EXPECT_EQ(ApplicationBoxes().shown[0].text,
            "Cannot open file \"" + folder.Path("Chinese/vltrcClass.XML") + "\". No such file or directory.");
  EXPECT_EQ(form->DBGrid->model()->rowCount(), kSampleStrings);
  EXPECT_EQ(Cell(*form, 0, 3), "");
  EXPECT_EQ(form->cmbOriginal->currentText().toStdString(), "English");
  EXPECT_EQ(form->cmbTranslated->currentText().toStdString(), "");  // no language reached the column
  form->ShutDown();
  EXPECT_EQ(folder.Read("Parlivo.INI"), "Original=English\r\nTranslated=\r\n");
  // The next start finds the English rows and imports nothing.
  folder.Write("Chinese/.keep", "");
  // The new window starts before the assignment destroys the old one, so the table must already be
  // on disk from ShutDown.
  form = folder.Start(boxes);
  EXPECT_EQ(form->DBGrid->model()->rowCount(), kSampleStrings);
  EXPECT_EQ(Cell(*form, 0, 3), "");
}

TEST(StartFailure, UnreadableTableFileIsLeftUntouched) {
  ProgramFolder folder;
  const std::string garbage = "this is not a saved record set";
  folder.Write("Parlivo.XML", garbage);
  platform::RecordingMessageBoxes boxes;
  EXPECT_THROW(folder.Start(boxes), platform::Exception);
  EXPECT_EQ(folder.Read("Parlivo.XML"), garbage);
  // A start that fails on the table file creates no settings file either.
  EXPECT_FALSE(std::filesystem::exists(folder.SettingsPath()));
}

}  // namespace
}  // namespace editor
