// The real Parlivo binary on a virtual X screen with a window manager, driven with real
// X input (xdotool): one case per main flow, each checking what lands on disk after
// Save and close, the table file and the exported resource files, byte for byte. It
// catches what the window tests cannot: focus and activation as a desktop gives them,
// keys and clicks going through the X server to whatever has the focus.
//
// The expected files come from the editor's logic doing the same steps on a copy of
// the same folders (the writers' formats are pinned by their own tests); the window
// must reach exactly that state through the keyboard and the mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "parlivo_window.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

// Where things are in the main window (its client area): the layout the window opens
// with, fonts as scripts/setup installs them.
constexpr int kColumnX[] = {58, 149, 309, 576};  // ResFile, ResID, Original, Translated
constexpr int kFilterCellY = 63;
constexpr int kFirstRowY = 85;
constexpr int kRowHeight = 20;
constexpr int kFileBoxX = 70, kHeadY = 14, kSaveX = 689;
enum Column { kResFile, kResID, kOriginal, kTranslated };

// Where two files first differ, for a failure message that fits on a screen.
std::string Difference(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at > 60 ? at - 60 : 0;
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at) + "\n  actual:   ..." + actual.substr(from, 140) +
         "\n  expected: ..." + expected.substr(from, 140);
}

class ParlivoE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_e2e", {"reference"})) return;
    text::SetCodePage("UTF-8");
    for (const char* language : {"English", "Chinese"}) {
      CopySample(language, Program());
      CopySample(language, Reference());
    }

    // The reference takes the first start's steps.
    reference_.CreateEmpty();
    editor::ImportLanguage(reference_, Reference().string() + "/", "English", "Original");
    editor::ImportLanguage(reference_, Reference().string() + "/", "Chinese", "Translated");
  }

  fs::path Reference() const { return root_ / "reference"; }

  void ClickCell(int screenRow, Column column, int button = 1) {
    x_->Click(window_, kColumnX[column], kFirstRowY + kRowHeight * screenRow, button);
  }
  // Makes the first row's cell in `column` current: Ctrl+Home scrolls the grid to the top.
  void FirstRow(Column column) {
    ClickCell(0, kResFile);
    x_->Key("ctrl+Home");
    ClickCell(0, column);
  }
  void ClickFilterCell(Column column) { x_->Click(window_, kColumnX[column], kFilterCellY); }
  void Save() { x_->Click(window_, kSaveX, kHeadY); }
  // Waits for a dialog or box with this title to show and take the focus.
  std::string WaitForDialog(const std::string& title) {
    const std::string dialog = x_->WaitForWindow(title);
    EXPECT_FALSE(dialog.empty()) << title << " did not show";
    if (!dialog.empty()) {
      EXPECT_TRUE(x_->WaitForActive(dialog)) << title << " did not take the focus";
    }
    return dialog;
  }
  // Right-clicks a cell and picks the context menu's item by its accelerator, once the
  // menu is up.
  void ContextMenu(int screenRow, Column column, const char* accelerator) {
    UseContextMenu(kColumnX[column], kFirstRowY + kRowHeight * screenRow, accelerator);
  }

  // Sets the reference's current row's Translated.
  void ReferenceEdit(const std::string& translated) {
    reference_.BeginEdit();
    reference_.SetFieldText("Translated", translated);
    reference_.PostRow();
  }
  void ReferenceEdit(const char* file, const char* id, const std::string& translated) {
    ASSERT_TRUE(reference_.FindRow(file, id)) << id;
    ReferenceEdit(translated);
  }

  // The table file and the settings file as the reference's close writes them; with
  // `saved`, the Chinese files as its "Save" writes them, else the samples untouched.
  void ExpectFiles(bool saved) {
    if (saved) editor::ExportLanguage(reference_, Reference().string() + "/", "Chinese", "936", false);
    reference_.SetFiltered(false);
    reference_.SaveToXml((Reference() / "Parlivo.XML").string());
    ExpectSame("Parlivo.XML");
    EXPECT_EQ(ReadAll(Program() / "Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
    for (std::string_view file : editor::ResourceFiles) ExpectSame("Chinese/" + std::string(file) + ".XML");
  }
  void ExpectSame(const std::string& relative) {
    const std::string actual = ReadAll(Program() / relative);
    const std::string expected = ReadAll(Reference() / relative);
    EXPECT_TRUE(actual == expected) << relative << ": " << Difference(actual, expected);
  }

  editor::TResourceTable reference_;
};

TEST_F(ParlivoE2E, FirstStartImportsEnglishBesideChineseAndCloseSavesTheTable) {
  Start();
  Close();
  ExpectFiles(false);
}

TEST_F(ParlivoE2E, AFileFilterPutsTheEditOnThatFilesFirstRow) {
  Start();
  x_->Click(window_, kFileBoxX, kHeadY);
  x_->Key("ctrl+a");
  x_->Type("vltrcIn");  // completes to "vltrcInsp"
  FirstRow(kTranslated);
  x_->Type("Neu");
  x_->Key("Return");
  Save();
  Close();
  reference_.SetFilter("ResFile='vltrcInsp'");
  reference_.SetFiltered(true);
  reference_.MoveToFirst();
  ReferenceEdit("Neu");
  ExpectFiles(true);
}

TEST_F(ParlivoE2E, EnterInAFilterCellAppliesTheTypedCondition) {
  Start();
  ClickFilterCell(kOriginal);
  x_->Type("~%print%");
  x_->Key("Return");
  FirstRow(kTranslated);
  x_->Type("Drucken");
  x_->Key("Return");
  Save();
  Close();
  reference_.SetFilter(" [Original] Like '%print%'");
  reference_.SetFiltered(true);
  reference_.MoveToFirst();
  ReferenceEdit("Drucken");
  ExpectFiles(true);
}

TEST_F(ParlivoE2E, TypingInAReadOnlyColumnLeavesTheRowWhereItIs) {
  Start();
  FirstRow(kResID);
  x_->Type("insTitle");  // no search: the row stays the first
  x_->Key("Right Right");
  x_->Type("Autor");
  x_->Key("Return");
  Save();
  Close();
  ReferenceEdit("vltrcClass", "clsAuthorName", "Autor");
  ExpectFiles(true);
}

TEST_F(ParlivoE2E, AnEditIsKeptAcrossAMoveAndWrittenBySave) {
  Start();
  FirstRow(kTranslated);
  x_->Type("Eins");
  x_->Key("Down");  // posts the first row's edit
  x_->Type("Zwei");
  x_->Key("Return");  // pending until "Save" posts it
  Save();
  Close();
  reference_.MoveToFirst();
  ReferenceEdit("Eins");
  reference_.MoveToNext();
  ReferenceEdit("Zwei");
  ExpectFiles(true);
}

TEST_F(ParlivoE2E, CtrlDeleteConfirmedRemovesTheRow) {
  Start();
  FirstRow(kResID);
  x_->Key("ctrl+Delete");
  WaitForDialog("^Confirm$");
  x_->Key("Return");  // "OK" is the default
  ASSERT_TRUE(x_->WaitForNoWindow("^Confirm$"));
  ASSERT_TRUE(x_->WaitForActive(window_));
  Save();
  Close();
  ASSERT_TRUE(reference_.FindRow("vltrcClass", "clsAuthorName"));
  reference_.DeleteRow();
  ExpectFiles(true);
  EXPECT_EQ(ReadAll(Program() / "Chinese/vltrcClass.XML").find("clsAuthorName"), std::string::npos);
}

TEST_F(ParlivoE2E, ContextMenuCopiesIntoBlanksAndSortsByTranslation) {
  Start();
  FirstRow(kTranslated);
  x_->Key("F2 ctrl+a BackSpace Return");  // the first translation made empty
  ContextMenu(0, kTranslated, "2");       // "&2.空白处复制原文"
  ContextMenu(0, kTranslated, "1");       // "&1.按翻译排序"
  FirstRow(kTranslated);                  // the first row in translation order
  x_->Type("Erste");
  x_->Key("Return");
  Save();
  Close();
  reference_.MoveToFirst();
  ReferenceEdit("");
  reference_.SetIndexFieldNames("ResFile;ResId");
  for (reference_.MoveToFirst(); !reference_.AtEnd(); reference_.MoveToNext()) {
    if (reference_.FieldText("Translated").empty()) ReferenceEdit(reference_.FieldText("Original"));
  }
  reference_.SetIndexFieldNames("Translated;ResFile;ResId");
  reference_.MoveToFirst();
  ReferenceEdit("Erste");
  ExpectFiles(true);
  EXPECT_NE(ReadAll(Program() / "Chinese/vltrcClass.XML").find("Text=\"Author's name\""), std::string::npos);
}

TEST_F(ParlivoE2E, TheFindDialogMakesTheHitCurrent) {
  Start();
  FirstRow(kTranslated);
  x_->Key("ctrl+f");
  WaitForDialog("^查找字符$");
  x_->Type("Object inspector");
  x_->Key("Tab End");  // "查找栏目:" to its last entry, "<All>"
  x_->Key("Return");   // "下一个&F"
  x_->Key("Escape");
  ASSERT_TRUE(x_->WaitForNoWindow("^查找字符$"));
  ASSERT_TRUE(x_->WaitForActive(window_));
  x_->Key("Right");  // from the hit in Original to its Translated
  x_->Type("Gefunden");
  x_->Key("Return");
  Save();
  Close();
  ReferenceEdit("vltrcDesgn", "dsgObjectInspector", "Gefunden");
  ExpectFiles(true);
}

}  // namespace
