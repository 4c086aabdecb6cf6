// The real Parlivo and parlivo-cli around the same language folders, between runs and
// within one: what lands on disk when the folders change between two editor runs,
// when a language is chosen over edits not yet saved, after a failed import, and
// when edits outlive a run unsaved. Keys and clicks go through the X server
// (xdotool) to whatever has the focus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "parlivo_window.h"
#include "x_session.h"

namespace {

using e2e::ChildProcess;
using e2e::kParlivoExitTimeout;
using e2e::kParlivoTitle;
using e2e::XSession;
using std::chrono::milliseconds;
namespace fs = std::filesystem;
using e2e::ReadAll;

constexpr const char* kBoxTitle = "^Parlivo$";  // the editor's message boxes
// Where things are in the main window's client area, as it opens.
constexpr int kHeadY = 14, kSaveX = 689, kTranslatedArrowX = 554;
constexpr int kResFileX = 58, kTranslatedX = 576, kFirstRowY = 85;

// The Text of string `id` in a resource file (empty when there is none).
std::string TextOf(const fs::path& file, const std::string& id) {
  std::smatch found;
  const std::string bytes = ReadAll(file);
  std::regex_search(bytes, found, std::regex("Name=\"" + id + "\" Text=\"([^\"]*)\""));
  return found.size() > 1 ? std::string(found[1]) : std::string();
}

class DiskSyncE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_sync_e2e")) return;
    for (const char* language : {"English", "Chinese", "German"}) CopySample(language, Program());
  }

  fs::path ClassFile(const char* language) const { return Program() / language / "vltrcClass.XML"; }

  // Types `text` over the first row's Translated (vltrcClass/clsAuthorName) and posts it.
  void EditFirstRow(const std::string& text) {
    x_->Click(window_, kResFileX, kFirstRowY);
    x_->Key("ctrl+Home");
    x_->Click(window_, kTranslatedX, kFirstRowY);
    x_->Key("F2 ctrl+a BackSpace");
    x_->Type(text);
    x_->Key("Return Down Up");
  }
  // Opens Translated's list with a click on its arrow and picks `language` by typing
  // its name, as the list's keyboard search takes it.
  void PickTranslated(const std::string& language) {
    x_->Click(window_, kTranslatedArrowX, kHeadY);
    ASSERT_TRUE(XSession::PollUntil([&] { return x_->ShownWindowsOfClass("^Parlivo$").size() > 1; },
                                    milliseconds(10000)))
        << "the list did not open";
    // Keys typed before the list has the keyboard go to the window beneath it: a user
    // looks at the list first.
    std::this_thread::sleep_for(milliseconds(500));
    x_->Type(language);
    x_->Key("Return");
  }
  // Answers the box with this title by a key, and waits for it to go.
  void Answer(const char* title, const char* key) {
    const std::string box = x_->WaitForWindow(title);
    ASSERT_FALSE(box.empty()) << title << " did not show";
    ASSERT_TRUE(x_->WaitForActive(box));
    x_->Key(key);
    ASSERT_TRUE(x_->WaitForNoWindow(title));
  }
  void Save() { x_->Click(window_, kSaveX, kHeadY); }
  // Runs parlivo-cli in the program folder; its exit status.
  int Cli(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{PARLIVO_CLI_PATH, "--dir", Program().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess cli(argv, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, Program().string(), (root_ / "logs/cli.log").string());
    return cli.Wait(milliseconds(60000)).value_or(-1);
  }

};

TEST_F(DiskSyncE2E, AnImportBetweenRunsIsMergedAndSaveKeepsItBesideTheTypedEdit) {
  Start();
  EditFirstRow("Typed");
  Close();
  // A translator's round trip through a PO file while the editor is closed.
  const fs::path po = root_ / "zh.po";
  ASSERT_EQ(Cli({"export", "English", "Chinese", po.string()}), 0) << ReadAll(root_ / "logs/cli.log");
  std::string text = ReadAll(po);
  const std::size_t entry = text.find("msgctxt \"vltrcClass/clsBand\"");
  ASSERT_NE(entry, std::string::npos);
  const std::size_t msgstr = text.find("msgstr \"", entry);
  text.replace(msgstr, text.find('\n', msgstr) - msgstr, "msgstr \"Imported\"");
  std::ofstream(po, std::ios::binary) << text;
  ASSERT_EQ(Cli({"import", "Chinese", po.string()}), 0) << ReadAll(root_ / "logs/cli.log");
  ASSERT_EQ(TextOf(ClassFile("Chinese"), "clsBand"), "Imported");

  Start();
  Save();
  Close();
  EXPECT_EQ(TextOf(ClassFile("Chinese"), "clsBand"), "Imported");  // not written back over
  EXPECT_EQ(TextOf(ClassFile("Chinese"), "clsAuthorName"), "Typed");
  const std::string table = ReadAll(Program() / "Parlivo.XML");
  EXPECT_NE(table.find("Imported"), std::string::npos);
  EXPECT_NE(table.find("Typed"), std::string::npos);
}

TEST_F(DiskSyncE2E, AnotherLanguageOverUnsavedEditsSavesThemFirstWhenAsked) {
  const std::string chineseBefore = ReadAll(ClassFile("Chinese"));
  Start();
  EditFirstRow("Typed");
  PickTranslated("German");
  Answer(kBoxTitle, "Escape");  // Cancel: the column keeps Chinese and the edit
  PickTranslated("German");
  Answer(kBoxTitle, "Return");  // Save, the default
  Close();
  EXPECT_EQ(TextOf(ClassFile("Chinese"), "clsAuthorName"), "Typed");
  EXPECT_NE(ReadAll(ClassFile("Chinese")), chineseBefore);
  EXPECT_EQ(TextOf(ClassFile("German"), "clsAuthorName"), "Name des Autors");  // untouched

  EXPECT_EQ(ReadAll(Program() / "Parlivo.INI"), "Original=English\r\nTranslated=German\r\n");
}

TEST_F(DiskSyncE2E, AFailedImportLeavesTheColumnsLanguageAndSaveWritesOnlyItsFiles) {
  fs::create_directory(Program() / "Farsi");
  Start();
  PickTranslated("Farsi");
  Answer(kBoxTitle, "Return");  // the missing-file box
  EditFirstRow("Typed");
  Save();
  Close();
  EXPECT_TRUE(fs::is_empty(Program() / "Farsi"));
  EXPECT_EQ(TextOf(ClassFile("Chinese"), "clsAuthorName"), "Typed");
  EXPECT_EQ(ReadAll(Program() / "Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
}

TEST_F(DiskSyncE2E, EditsNotWrittenOutliveTheRunUntilSaveWritesThem) {
  const std::string chineseBefore = ReadAll(ClassFile("Chinese"));
  Start();
  EditFirstRow("Typed");
  Close();
  EXPECT_EQ(ReadAll(ClassFile("Chinese")), chineseBefore);  // the close writes the table file only
  Start();
  PickTranslated("Chinese");    // the same language again over the unsaved edit: asked
  Answer(kBoxTitle, "Escape");
  Save();
  Close();
  EXPECT_EQ(TextOf(ClassFile("Chinese"), "clsAuthorName"), "Typed");
  Start();
  PickTranslated("Chinese");  // all written: taken in at once, nothing asked
  EXPECT_TRUE(x_->WaitForWindow(kBoxTitle, milliseconds(3000)).empty());
  Close();
  EXPECT_EQ(TextOf(ClassFile("Chinese"), "clsAuthorName"), "Typed");
  EXPECT_NE(ReadAll(Program() / "Parlivo.XML").find("Typed"), std::string::npos);
}

}  // namespace
