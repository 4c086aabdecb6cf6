// The working table and the language folders in step, through the real window: the
// start-up merge of files changed on disk between two runs, the count of changes not
// yet written, the question before a column takes in a language over them, the box
// after a failed import, and a first start without the Chinese folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "editor/disk_sync/sync_record.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/disk_sync_wiring.h"
#include "editor/ui/resource_grid.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing_support::ApplicationBoxes;
using testing_support::ProgramFolder;
// By ResID of vltrcClass or "file/id"; none: no row; "<sample>": the sample's text.
using Texts = std::map<std::string, std::optional<std::string>>;

constexpr int kTranslated = 3;
const std::string kClass = "Chinese/vltrcClass.XML";

// The Text of string `id` in the folder's file `relative`, or that file with it replaced.
std::string DiskText(const ProgramFolder& folder, const std::string& relative, const std::string& id) {
  std::smatch found;
  const std::string bytes = folder.Read(relative);
  std::regex_search(bytes, found, std::regex("Name=\"" + id + "\" Text=\"([^\"]*)\""));
  return found[1];
}
void SetDiskText(const ProgramFolder& folder, const std::string& relative, const std::string& id,
                 const std::string& text) {
  const std::string bytes = folder.Read(relative);
  folder.Write(relative, std::regex_replace(bytes, std::regex("(Name=\"" + id + "\" Text=\")[^\"]*"), "$1" + text));
}
void AddDiskString(const ProgramFolder& folder, const std::string& relative, const std::string& id,
                   const std::string& text) {
  std::string bytes = folder.Read(relative);
  bytes.insert(bytes.find("</Resources>"), "  <StrRes Name=\"" + id + "\" Text=\"" + text + "\"/>\r\n");
  folder.Write(relative, bytes);
}

class DiskSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { ApplicationBoxes().shown.clear(); }
  void Start() {
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  void Close() {
    form_->ShutDown();
    form_.reset();
  }
  TResourceTable& Table() { return form_->Table(); }
  std::string Note() { return form_->StatusNote->text().toStdString(); }
  std::string UnsavedPanel() { return form_->DiskSync()->StatusUnsaved->text().toStdString(); }
  // `key` is a ResID of vltrcClass, or "file/id".
  std::optional<std::string> Text(const std::string& key, const char* column = "Translated") {
    const std::size_t slash = key.find('/');
    const std::string file = slash == std::string::npos ? "vltrcClass" : key.substr(0, slash);
    if (!Table().FindRow(file, key.substr(slash + 1))) return std::nullopt;
    return Table().FieldText(column);
  }
  // Clicks the row's Translated cell, types `text` over it and leaves the row.
  void Edit(const std::string& id, const char* text) {
    Table().SetFiltered(false);
    ASSERT_TRUE(Table().FindRow("vltrcClass", id)) << id;
    const int row = Table().RowNumber() - 1;
    testing_support::ClickCell(form_->DBGrid, row, kTranslated);
    ASSERT_EQ(QApplication::focusWidget(), form_->DBGrid);
    testing_support::Key(Qt::Key_F2);
    testing_support::Key(Qt::Key_A, Qt::ControlModifier);
    testing_support::Key(Qt::Key_Backspace);
    testing_support::Type(QString::fromUtf8(text));
    testing_support::Key(Qt::Key_Return);
    testing_support::Key(row == 0 ? Qt::Key_Down : Qt::Key_Up);
  }
  void Undo() {
    testing_support::ClickCell(form_->DBGrid, 0, 0);
    testing_support::Key(Qt::Key_Z, Qt::ControlModifier);
  }
  void Save() { testing_support::Click(form_->btnSave); }

  ProgramFolder folder_{{"English", "Chinese", "German"}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

// ---- The start-up merge ---------------------------------------------------------

struct MergeCase {
  const char* name;
  std::function<void(const ProgramFolder&)> beforeFirstStart;
  std::vector<std::pair<const char*, const char*>> tableEdits;  // typed in the first run, never saved
  std::function<void(const ProgramFolder&)> onDisk;             // between the runs
  Texts expected;        // Translated after the second start
  std::string note;      // what the status bar says
  std::size_t unsaved;   // rows of Translated not written after the merge
  Texts afterUndo;       // after one Ctrl+Z (nothing when empty: the merge made no step)
  std::size_t unsavedAfterUndo = 0;
};

class StartUpMerge : public DiskSyncTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(StartUpMerge, TakesTheDiskTextsChangedAndKeepsTheEditsOfOthers) {
  const MergeCase& c = GetParam();
  const ProgramFolder samples{{"Chinese"}};
  auto resolve = [&](Texts texts) {
    for (auto& [key, text] : texts) {
      const std::size_t slash = key.find('/');
      const std::string file = slash == std::string::npos ? "vltrcClass" : key.substr(0, slash);
      if (text == "<sample>") text = DiskText(samples, "Chinese/" + file + ".XML", key.substr(slash + 1));
    }
    return texts;
  };
  if (c.beforeFirstStart) c.beforeFirstStart(folder_);
  Start();
  for (const auto& [id, text] : c.tableEdits) Edit(id, text);
  Close();
  c.onDisk(folder_);
  Start();
  for (const auto& [id, text] : resolve(c.expected)) EXPECT_EQ(Text(id), text) << id;
  EXPECT_EQ(Note(), c.note);
  EXPECT_EQ(form_->DiskSync()->Unsaved(), c.unsaved);
  if (c.afterUndo.empty()) return;
  Undo();  // the whole merge is one step
  for (const auto& [id, text] : resolve(c.afterUndo)) EXPECT_EQ(Text(id), text) << "after undo: " << id;
  EXPECT_EQ(form_->DiskSync()->Unsaved(), c.unsavedAfterUndo);
  // Closing now keeps the undone state: the next start finds the folder as recorded.
  Close();
  Start();
  for (const auto& [id, text] : resolve(c.afterUndo)) EXPECT_EQ(Text(id), text) << "third start: " << id;
  EXPECT_EQ(Note(), "");
}

const std::string kMerged1 = "Chinese: 1 string changed on disk merged";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpMerge,
    ::testing::Values(
        MergeCase{"AStringChangedOnDisk", {}, {},
                  [](const ProgramFolder& f) {
                    SetDiskText(f, kClass, "clsBand", "新带区");
                    SetDiskText(f, kClass, "clsBandChild", "新子带区");
                  },
                  {{"clsBand", "新带区"}, {"clsBandChild", "新子带区"}, {"clsAuthorName", "<sample>"}},
                  "Chinese: 2 strings changed on disk merged", 0, {{"clsBand", "<sample>"}}, 2},
        MergeCase{"TableAndDiskEditOfOneString", {}, {{"clsBand", "typed in the table"}},
                  [](const ProgramFolder& f) { SetDiskText(f, kClass, "clsBand", "盘上的"); },
                  {{"clsBand", "盘上的"}},
                  kMerged1 + ", 1 of them over an edit not saved (Ctrl+Z brings it back)", 0,
                  {{"clsBand", "typed in the table"}}, 1},
        MergeCase{"TableEditOfOneDiskEditOfAnotherInTheSameFile", {}, {{"clsAuthorName", "typed in the table"}},
                  [](const ProgramFolder& f) { SetDiskText(f, kClass, "clsBand", "盘上的"); },
                  {{"clsBand", "盘上的"}, {"clsAuthorName", "typed in the table"}}, kMerged1, 1,
                  {{"clsBand", "<sample>"}, {"clsAuthorName", "typed in the table"}}, 2},
        MergeCase{"AStringAddedOnDisk", {}, {},
                  [](const ProgramFolder& f) { AddDiskString(f, kClass, "clsZzzNew", "新的"); },
                  {{"clsZzzNew", "新的"}}, kMerged1, 0, {{"clsZzzNew", std::nullopt}}, 0},
        // The last file missing at the first start: the three before it are Chinese's.
        MergeCase{"AFileAddedToTheFolder",
                  [](const ProgramFolder& f) {
                    fs::rename(f.Path("Chinese/vltrcInsp.XML"), f.Path("aside.XML"));
                  },
                  {},
                  [](const ProgramFolder& f) { fs::rename(f.Path("aside.XML"), f.Path("Chinese/vltrcInsp.XML")); },
                  {{"vltrcInsp/insAlignCenter", "<sample>"}}, "Chinese: 76 strings changed on disk merged", 0,
                  {{"vltrcInsp/insAlignCenter", ""}}, 0},
        MergeCase{"AFileRemovedFromTheFolder", {}, {{"clsBand", "typed in the table"}},
                  [](const ProgramFolder& f) { fs::remove(f.Path(kClass)); },
                  {{"clsBand", "typed in the table"}, {"clsAuthorName", "<sample>"}},
                  "Chinese: vltrcClass.XML is gone from the folder, its rows kept", 1, {}},
        MergeCase{"TouchedButNotChanged", {}, {{"clsBand", "typed in the table"}},
                  [](const ProgramFolder& f) {
                    f.Write(kClass, f.Read(kClass));
                  },
                  {{"clsBand", "typed in the table"}}, "", 1, {}},
        // Size and time as recorded: the file is not read, so a change that keeps
        // both goes unseen (as make and rsync would not see it either).
        MergeCase{"SizeAndTimeAsRecordedReadNothing", {}, {},
                  [](const ProgramFolder& f) {
                    const auto time = fs::last_write_time(f.Path(kClass));
                    SetDiskText(f, kClass, "clsBand", "XXXXXX");  // two characters of three bytes each
                    fs::last_write_time(f.Path(kClass), time);
                  },
                  {{"clsBand", "<sample>"}}, "", 0, {}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(DiskSyncTest, TheOriginalsFilesChangedOnDiskAreMergedIntoOriginal) {
  Start();
  Close();
  SetDiskText(folder_, "English/vltrcClass.XML", "clsBand", "Ribbon");
  Start();
  EXPECT_EQ(Text("clsBand", "Original"), "Ribbon");
  EXPECT_EQ(Note(), "English: 1 string changed on disk merged");
}

TEST_F(DiskSyncTest, TheRecordIsTheSameForTheSameFolders) {
  Start();
  Close();
  const std::string record = folder_.Read("Parlivo.XML.sync");
  ASSERT_FALSE(record.empty());
  Start();
  Save();
  Close();
  EXPECT_EQ(folder_.Read("Parlivo.XML.sync").size(), record.size());
  EXPECT_TRUE(disk_sync::DecodeSyncRecord(folder_.Read("Parlivo.XML.sync")).has_value());
}

TEST_F(DiskSyncTest, ADamagedRecordIsSaidAndTheFilesAreTakenAsTheyAre) {
  Start();
  Edit("clsBand", "typed in the table");
  Close();
  std::string record = folder_.Read("Parlivo.XML.sync");
  record[record.size() / 2] ^= 0x55;
  folder_.Write("Parlivo.XML.sync", record);
  SetDiskText(folder_, kClass, "clsAuthorName", "盘上的");
  Start();
  EXPECT_EQ(Note(), "Parlivo.XML.sync is no record of the language files: they are taken afresh");
  EXPECT_EQ(Text("clsBand"), "typed in the table");  // nothing merged over an edit it cannot tell
  EXPECT_EQ(form_->DiskSync()->Unsaved(), 2u);  // both differ from the files now
}

// ---- What is not yet written --------------------------------------------------

TEST_F(DiskSyncTest, ThePanelAndSaveFollowEditsUndoAndSave) {
  Start();
  testing_support::PickEntry(form_->cmbTranslated, QStringLiteral("German"));  // texts a test can type
  EXPECT_EQ(UnsavedPanel(), "Saved");
  EXPECT_EQ(form_->btnSave->text().toStdString(), "Save");
  EXPECT_FALSE(form_->btnSave->font().bold());
  const std::string band = *Text("clsBand");
  Edit("clsBand", "one");
  Edit("clsAuthorName", "two");
  EXPECT_EQ(UnsavedPanel(), "2 not saved");
  EXPECT_TRUE(form_->btnSave->font().bold());
  EXPECT_EQ(form_->btnSave->toolTip().toStdString(), "2 changes not yet written to German's files: Save writes them");
  Undo();  // takes back "two"
  EXPECT_EQ(UnsavedPanel(), "1 not saved");
  Edit("clsBand", band.c_str());  // typed back to the written text: nothing to write
  EXPECT_EQ(UnsavedPanel(), "Saved");
  Edit("clsAuthorName", "three");
  // A Save that fails keeps the count.
  fs::remove(folder_.Path("German/vltrcInsp.XML"));
  fs::create_directory(folder_.Path("German/vltrcInsp.XML"));
  Save();
  EXPECT_FALSE(ApplicationBoxes().shown.empty());
  EXPECT_EQ(UnsavedPanel(), "1 not saved");
  fs::remove(folder_.Path("German/vltrcInsp.XML"));
  Save();
  EXPECT_EQ(UnsavedPanel(), "Saved");
  EXPECT_FALSE(form_->btnSave->font().bold());
  EXPECT_EQ(DiskText(folder_, "German/vltrcClass.XML", "clsAuthorName"), "three");
  // An undo after Save gives a change to write again.
  Undo();
  EXPECT_EQ(UnsavedPanel(), "1 not saved");
}

TEST_F(DiskSyncTest, TheCountOutlivesTheRun) {
  Start();
  Edit("clsBand", "one");
  Close();
  Start();
  EXPECT_EQ(UnsavedPanel(), "1 not saved");
}

// ---- The question before a language is taken in over unsaved edits ------------

struct SwitchCase {
  const char* name;
  const char* chosen;
  platform::MessageResult answer;
  const char* boxAfter;        // what the Translated box shows afterwards
  const char* clsBandAfter;    // Translated of clsBand afterwards ("<sample>": Chinese's text)
  bool chineseFileHoldsEdit;   // the edit reached Chinese/vltrcClass.XML
};

class LanguageSwitch : public DiskSyncTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LanguageSwitch, AsksBeforeUnsavedEditsAreDropped) {
  const SwitchCase& c = GetParam();
  const std::string sample = DiskText(folder_, kClass, "clsBand");
  Start();
  Edit("clsBand", "edited");
  boxes_.answers.push_back(c.answer);
  testing_support::PickEntry(form_->cmbTranslated, QString::fromUtf8(c.chosen));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].buttons, platform::MessageButtons::SaveDiscardCancel);
  EXPECT_EQ(boxes_.shown[0].title, "Parlivo");
  EXPECT_EQ(boxes_.shown[0].icon, platform::MessageIcon::Question);
  const std::string taking =
      std::string(c.chosen) == "Chinese" ? "taking in Chinese's files again" : "taking in " + std::string(c.chosen);
  EXPECT_EQ(boxes_.shown[0].text,
            "Translated holds 1 change not yet saved to Chinese's files.\nSave them before " + taking + "?");
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), c.boxAfter);
  const std::string expected = std::string(c.clsBandAfter) == "<sample>" ? sample : c.clsBandAfter;
  EXPECT_EQ(Text("clsBand"), expected);
  EXPECT_EQ(DiskText(folder_, kClass, "clsBand"), c.chineseFileHoldsEdit ? "edited" : sample);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageSwitch,
    ::testing::Values(
        SwitchCase{"AnotherSaved", "German", platform::MessageResult::Save, "German", "Band", true},
        SwitchCase{"AnotherDiscarded", "German", platform::MessageResult::Discard, "German", "Band", false},
        SwitchCase{"AnotherCancelled", "German", platform::MessageResult::Cancel, "Chinese", "edited", false},
        SwitchCase{"SameSaved", "Chinese", platform::MessageResult::Save, "Chinese", "edited", true},
        SwitchCase{"SameDiscarded", "Chinese", platform::MessageResult::Discard, "Chinese", "<sample>", false},
        SwitchCase{"SameCancelled", "Chinese", platform::MessageResult::Cancel, "Chinese", "edited", false}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(DiskSyncTest, ASaveThatFailsBeforeASwitchTakesNothingInAndLosesNothing) {
  Start();
  Edit("clsBand", "edited");
  fs::remove(folder_.Path("Chinese/vltrcInsp.XML"));
  fs::create_directory(folder_.Path("Chinese/vltrcInsp.XML"));  // no file can be written there
  boxes_.answers.push_back(platform::MessageResult::Save);
  testing_support::PickEntry(form_->cmbTranslated, QStringLiteral("German"));
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);  // why the Save failed
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Chinese");
  EXPECT_EQ(Text("clsBand"), "edited");
  EXPECT_EQ(UnsavedPanel(), "1 not saved");
}

TEST_F(DiskSyncTest, NothingUnsavedAsksNothing) {
  Start();
  testing_support::PickEntry(form_->cmbTranslated, QStringLiteral("German"));
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(Text("clsBand"), "Band");
  EXPECT_EQ(UnsavedPanel(), "Saved");
}

TEST_F(DiskSyncTest, AnOriginalBackFromAnUndoneMergeIsDroppedOnlyWhenConfirmed) {
  Start();
  Close();
  SetDiskText(folder_, "English/vltrcClass.XML", "clsBand", "Ribbon");
  Start();
  Undo();  // Original holds the old text again, which English's files no longer have
  boxes_.answers.push_back(platform::MessageResult::Cancel);
  testing_support::PickEntry(form_->cmbOriginal, QStringLiteral("German"));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].buttons, platform::MessageButtons::OkCancel);
  EXPECT_EQ(boxes_.shown[0].text,
            "Original holds 1 change that English's files do not have.\nThey are dropped by taking in German.");
  EXPECT_EQ(form_->cmbOriginal->currentText().toStdString(), "English");
  EXPECT_EQ(Text("clsBand", "Original"), "Band");
  boxes_.answers.push_back(platform::MessageResult::Ok);
  testing_support::PickEntry(form_->cmbOriginal, QStringLiteral("German"));
  EXPECT_EQ(form_->cmbOriginal->currentText().toStdString(), "German");
}

// ---- A failed import, a first start without Chinese ----------------------------

TEST_F(DiskSyncTest, AFailedImportShowsTheHeldLanguageAndSaveWritesItsFiles) {
  fs::create_directory(folder_.Path("Farsi"));
  Start();
  Edit("clsBand", "edited");
  boxes_.answers.push_back(platform::MessageResult::Discard);
  testing_support::PickEntry(form_->cmbTranslated, QStringLiteral("Farsi"));
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);  // the missing-file box
  EXPECT_EQ(form_->cmbTranslated->currentText().toStdString(), "Chinese");
  Save();
  EXPECT_TRUE(fs::is_empty(folder_.Path("Farsi")));
  EXPECT_EQ(DiskText(folder_, kClass, "clsBand"), "edited");
  Close();
  EXPECT_EQ(folder_.Read("Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
}

TEST(DiskSyncFirstStart, WithoutChineseSaveRefusesToWriteAnyLanguage) {
  ProgramFolder folder({"English"});
  platform::RecordingMessageBoxes boxes;
  ApplicationBoxes().shown.clear();
  auto form = folder.Start(boxes);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);  // the missing-file box, then the window
  testing_support::Click(form->btnSave);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Translated holds no language's texts yet: choose a language in \"Translated:\" first");
  EXPECT_FALSE(fs::exists(folder.Path("Chinese")));
}

}  // namespace
}  // namespace editor
