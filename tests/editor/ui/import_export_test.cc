// Import and export through the real window: choosing and typing languages, the
// missing-file message, "Save" byte for byte with and without the mark, the round trip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_message_boxes.h"
#include "editor/ui/resource_grid.h"
#include "platform/failures.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::ApplicationBoxes;
using testing_support::Click;
using testing_support::Key;
using testing_support::PickEntry;
using testing_support::ProgramFolder;
using testing_support::Type;
using testing_support::WhenDialogOpens;

class ImportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationBoxes().shown.clear();
    form_ = folder_.Start(boxes_);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  std::string TextOf(const std::string& file, const std::string& id, const char* field) {
    TResourceTable& table = form_->Table();
    EXPECT_TRUE(table.FindRow(file, id)) << id;
    return table.FieldText(field);
  }
  // Chooses an entry the way a user does, through the drop-down list.
  void Choose(QComboBox* combo, const QString& entry) { PickEntry(combo, entry); }
  // Clicks the box and types over its text.
  void TypeInto(QComboBox* combo, const char* text) {
    Click(combo->lineEdit());
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(text);
  }
  void Save() { Click(form_->btnSave); }
  void SetNoBom(bool checked) {
    if (form_->chkNoBOM->isChecked() != checked) Click(form_->chkNoBOM);
  }

  // Members are destroyed in reverse order, so the window goes first, while its folder and the
  // boxes it was given still exist.
  ProgramFolder folder_{{"English", "Chinese", "German", "French"}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(ImportExportTest, ChoosingALanguageOverwritesItsColumnAndKeepsEveryRow) {
  const int rows = form_->DBGrid->model()->rowCount();
  // Taken before the import, to show that filling Original leaves Translated alone.
  const std::string chinese = TextOf("vltrcClass", "clsAuthorName", "Translated");
  Choose(form_->cmbOriginal, "German");
  EXPECT_EQ(TextOf("vltrcClass", "clsAuthorName", "Original"), "Name des Autors");
  EXPECT_EQ(TextOf("vltrcClass", "clsAuthorName", "Translated"), chinese);
  EXPECT_EQ(form_->DBGrid->model()->rowCount(), rows);
  Choose(form_->cmbOriginal, "German");  // the same language again changes nothing
  EXPECT_EQ(form_->DBGrid->model()->rowCount(), rows);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportExportTest, TypingANameWithoutAFolderShowsTheMissingFileMessage) {
  TypeInto(form_->cmbTranslated, "ar");  // completes to "Arabic"
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Arabic");
  EXPECT_TRUE(ApplicationBoxes().shown.empty());  // typing only completes
  Key(Qt::Key_Return);
  // The import failed: the box names the language the column holds again.
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Chinese");
  ASSERT_FALSE(ApplicationBoxes().shown.empty());
  const platform::MessageBoxRequest& box = ApplicationBoxes().shown.back();
  EXPECT_EQ(box.title, static_cast<ParlivoApplication*>(qApp)->Title());
  EXPECT_EQ(box.icon, platform::MessageIcon::Error);
  EXPECT_EQ(box.text, "Cannot open file \"" + folder_.Path("Arabic/vltrcClass.XML") + "\". No such file or directory.");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(form_->Table().ViewsSuspended());
  EXPECT_TRUE(form_->isVisible());
}

// The application shows its failures in real message boxes, as Parlivo does, each
// answered with Enter once it is up: a box that takes the focus away from a combo box,
// as a real one does.
class AnsweredBoxes : public platform::MessageBoxes {
 public:
  explicit AnsweredBoxes(QWidget* window) : real_(window) { Application().SetMessageBoxes(this); }
  ~AnsweredBoxes() override { Application().SetMessageBoxes(&ApplicationBoxes()); }
  platform::MessageResult Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    WhenDialogOpens([](QWidget*) { Key(Qt::Key_Return); });
    return real_.Show(request);
  }
  std::vector<platform::MessageBoxRequest> shown;

 private:
  static ParlivoApplication& Application() { return *static_cast<ParlivoApplication*>(qApp); }
  QtMessageBoxes real_;
};

TEST_F(ImportExportTest, AcceptingANameWithoutAFolderShowsTheMissingFileBoxOnce) {
  AnsweredBoxes boxes(form_.get());
  TypeInto(form_->cmbTranslated, "a");  // completes to "Arabic", which has no folder
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Arabic");
  Key(Qt::Key_Return);
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Chinese");  // what the column holds
  EXPECT_EQ(boxes.shown.size(), 1u);
  testing_support::ActivationBackTo(form_.get());  // the box is gone
  Key(Qt::Key_Tab);  // leaving the box is no change of language
  Click(form_->DBGrid->viewport());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Cannot open file \"" + folder_.Path("Arabic/vltrcClass.XML") + "\". No such file or directory.");
}

TEST_F(ImportExportTest, SaveWritesTheFilesByteForByteWithoutAndWithTheMark) {
  std::filesystem::remove_all(folder_.Path("Chinese"));
  std::filesystem::create_directories(folder_.Path("Chinese"));
  Save();
  for (const char* file : {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"}) {
    std::string name = std::string("Chinese/") + file + ".XML";
    std::string expected;
    std::ifstream in(testing_support::SamplesDir() / name, std::ios::binary);
    expected.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(folder_.Read(name), expected) << name;
  }
  SetNoBom(false);
  Save();
  std::string withMark = folder_.Read("Chinese/vltrcInsp.XML");
  EXPECT_TRUE(withMark.starts_with("\xEF\xBB\xBF<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"936\">\r\n"));
}

TEST_F(ImportExportTest, FilesWithTheMarkImportTheSameWhateverNoBomSays) {
  SetNoBom(false);
  Save();  // Chinese now carries the mark
  const std::string before = TextOf("vltrcInsp", "insTitle", "Translated");
  for (bool noBom : {true, false}) {
    SetNoBom(noBom);
    Choose(form_->cmbTranslated, "French");
    Choose(form_->cmbTranslated, "Chinese");
    EXPECT_EQ(TextOf("vltrcInsp", "insTitle", "Translated"), before) << noBom;
  }
}

TEST_F(ImportExportTest, SaveAfterEditsThenImportGivesTheEditsBack) {
  Choose(form_->cmbTranslated, "German");
  TResourceTable& table = form_->Table();
  ASSERT_TRUE(table.FindRow("vltrcDesgn", "dsgAlignLeft"));
  table.BeginEdit();
  table.SetFieldText("Translated", "Links ausrichten & 'so' \xC3\xA4");
  table.PostRow();
  ASSERT_TRUE(table.FindRow("vltrcDesgn", "dsgAlignRight"));
  table.BeginEdit();
  table.SetFieldText("Translated", "Sag \"rechts\"");
  table.PostRow();
  Save();
  Choose(form_->cmbTranslated, "French");
  Choose(form_->cmbTranslated, "German");
  EXPECT_EQ(TextOf("vltrcDesgn", "dsgAlignLeft", "Translated"), "Links ausrichten & 'so' \xC3\xA4");
  // The reader takes the text up to the next double quote.
  EXPECT_EQ(TextOf("vltrcDesgn", "dsgAlignRight", "Translated"), "Sag ");
}

TEST_F(ImportExportTest, AnotherLanguageLeavesNothingOfTheLastOneAndSaveWritesNoneOfIt) {
  // German lacks a string that Chinese has: it must read as untranslated, not Chinese.
  std::string german = folder_.Read("German/vltrcInsp.XML");
  german.erase(german.find("  <StrRes Name=\"insTitle\""), german.find("</Resources>") - german.find("  <StrRes Name=\"insTitle\""));
  folder_.Write("German/vltrcInsp.XML", german);
  ASSERT_EQ(TextOf("vltrcInsp", "insTitle", "Translated"), "\xE5\xAF\xB9\xE8\xB1\xA1\xE6\xA3\x80\xE6\x9F\xA5\xE5\x99\xA8");
  Choose(form_->cmbTranslated, "German");
  EXPECT_EQ(TextOf("vltrcInsp", "insTitle", "Translated"), "");
  EXPECT_EQ(TextOf("vltrcInsp", "insAlignLeft", "Translated"), "Links");
  Save();
  EXPECT_NE(folder_.Read("German/vltrcInsp.XML").find("<StrRes Name=\"insTitle\" Text=\"\"/>"), std::string::npos);
  // The same language again merges: an edit of a string its files lack stays.
  TResourceTable& table = form_->Table();
  ASSERT_TRUE(table.FindRow("vltrcInsp", "insAlignLeft"));
  table.BeginEdit();
  table.SetFieldText("Translated", "Linksb\xC3\xBCndig");
  table.PostRow();
  folder_.Write("German/vltrcInsp.XML", german);  // the edit is not saved yet
  std::string withoutLeft = german;
  withoutLeft.erase(withoutLeft.find("  <StrRes Name=\"insAlignLeft\""), withoutLeft.find("  <StrRes Name=\"insAlignRight\"") - withoutLeft.find("  <StrRes Name=\"insAlignLeft\""));
  folder_.Write("German/vltrcInsp.XML", withoutLeft);
  Choose(form_->cmbTranslated, "German");
  EXPECT_EQ(TextOf("vltrcInsp", "insAlignLeft", "Translated"), "Linksb\xC3\xBCndig");
  EXPECT_EQ(form_->StatusNote->text(), QString());
}

TEST_F(ImportExportTest, TextsInTheFilesCodePageAreReadAndTheStatusBarSaysSo) {
  // A file saved in its code page instead of UTF-8: "Schriftgr\xF6\xDF" "e" in 1252.
  std::string german = folder_.Read("German/vltrcInsp.XML");
  const std::string line = "  <StrRes Name=\"insAlignLeft\" Text=\"Links\"/>";
  german.replace(german.find(line), line.size(), "  <StrRes Name=\"insAlignLeft\" Text=\"Schriftgr\xF6\xDF" "e\"/>");
  folder_.Write("German/vltrcInsp.XML", german);
  Choose(form_->cmbTranslated, "German");
  EXPECT_EQ(TextOf("vltrcInsp", "insAlignLeft", "Translated"), "Schriftgr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(form_->StatusNote->text().toStdString(), "vltrcInsp: 1 value not UTF-8, read as code page 1252");
  Choose(form_->cmbTranslated, "French");  // an ordinary import clears the note
  EXPECT_EQ(form_->StatusNote->text(), QString());
}

TEST_F(ImportExportTest, SaveIntoAMissingFolderShowsTheCreateMessage) {
  std::filesystem::remove_all(folder_.Path("Chinese"));
  Save();
  ASSERT_FALSE(ApplicationBoxes().shown.empty());
  EXPECT_EQ(ApplicationBoxes().shown.back().text,
            "Cannot create file \"" + folder_.Path("Chinese/vltrcClass.XML") + "\". No such file or directory.");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(form_->Table().ViewsSuspended());
}

}  // namespace
}  // namespace editor
