// Undo, redo and the change journal of the real Parlivo with "&3.只显示有问题的行" (only
// the rows with findings) in play, on a virtual X screen with real X input: the
// sequences that once lost track of a change. What lands on disk is compared with
// what the editor's own runs leave there, without a model of the editor:
//   - undone to the end, the sequences leave the table file the start wrote;
//   - a kill -9 after them followed by a restart leaves the table file that a normal
//     close after the same sequences in a copy of the folder leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"
#include "parlivo_window.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

constexpr const char* kMainTitle = e2e::kParlivoTitle;
constexpr milliseconds kExitTimeout = e2e::kParlivoExitTimeout;

// The grid as the window opens (client coordinates), fonts as scripts/setup installs them.
constexpr int kResFileX = 58, kTranslatedX = 576;
constexpr int kFirstRowY = 85, kRowHeight = 20;

class UndoE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_undo_e2e")) return;
    text::SetCodePage("UTF-8");
    // A translation in progress (the Spanish sample in the default target language's
    // folder): rows with findings beside rows without.
    CopySample("English", Program());
    CopySample("Spanish", Program(), "Chinese");
  }

  // A second program folder as the first one is now.
  fs::path CopyOfProgram() {
    const fs::path copy = root_ / ("copy" + std::to_string(copies_++));
    fs::copy(Program(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return copy;
  }

  // Ends the program with SIGKILL once it has taken every key given so far (a menu it
  // opens after them shows they were handled).
  void Kill() {
    ContextMenu(0, kResFileX, "Escape");
    parlivo_.reset();
    ASSERT_TRUE(x_->WaitForNoWindow(kMainTitle));
  }

  void ClickCell(int screenRow, int x, int button = 1) {
    x_->Click(window_, x, kFirstRowY + kRowHeight * screenRow, button);
  }
  // Makes the Translated cell of the grid's `row` current, the grid scrolled to its top.
  void TranslatedCell(int row) {
    ClickCell(0, kResFileX);
    x_->Key("ctrl+Home");
    ClickCell(row, kTranslatedX);
  }
  // Right-clicks a cell and gives the context menu the keys, once it is up.
  void ContextMenu(int screenRow, int x, const char* keys) {
    UseContextMenu(x, kFirstRowY + kRowHeight * screenRow, keys);
  }
  void FindingsFilter() { ContextMenu(0, kTranslatedX, "3"); }

  // An edit typed into the first row and left with Return, then "&3", then Ctrl+Z.
  void EditThenFindingsFilterThenUndo() {
    TranslatedCell(0);
    x_->Type("Neu");
    x_->Key("Return");
    FindingsFilter();
    x_->Key("ctrl+z");
  }
  // "&2", then "&3", then Ctrl+Z. (Two right clicks at one place in quick
  // succession make a double click, which opens no menu.)
  void CopyThenFindingsFilterThenUndo() {
    ContextMenu(2, kTranslatedX, "2");
    FindingsFilter();
    x_->Key("ctrl+z");
  }
  // An edit of the second row left with Up, Ctrl+Z, "&3", then Ctrl+Y.
  void EditUndoFindingsFilterRedo() {
    TranslatedCell(1);
    x_->Type("Zwei");
    x_->Key("Up ctrl+z");
    FindingsFilter();
    x_->Key("ctrl+y");
  }

  // The Translated text of the table file's row at `position` in key order.
  static std::string TranslatedAt(const fs::path& table, int position) {
    editor::TResourceTable read;
    read.OpenFromFile(table.string());
    read.MoveToFirst();
    for (int i = 0; i < position; ++i) read.MoveToNext();
    return read.FieldText("Translated");
  }

  int copies_ = 0;
};

TEST_F(UndoE2E, TheShortestSequencesUndoneToTheEndLeaveTheStartingTableFile) {
  // The first start imports and its close writes the table file the runs start from.
  Start();
  Close();
  const std::string start = ReadAll(Program() / "Parlivo.XML");
  ASSERT_FALSE(start.empty());
  const std::string chinese = ReadAll(Program() / "Chinese/vltrcClass.XML");
  Start();
  EditThenFindingsFilterThenUndo();
  x_->Key("ctrl+z ctrl+z");  // until nothing changes
  CopyThenFindingsFilterThenUndo();
  x_->Key("ctrl+z ctrl+z");
  EditUndoFindingsFilterRedo();
  x_->Key("ctrl+z ctrl+z ctrl+z");
  Close();
  EXPECT_TRUE(ReadAll(Program() / "Parlivo.XML") == start) << "the table file differs from the start's";
  EXPECT_EQ(ReadAll(Program() / "Chinese/vltrcClass.XML"), chinese);
  EXPECT_FALSE(fs::exists(Program() / "Parlivo.XML.journal"));
}

TEST_F(UndoE2E, AKillAfterTheShortestSequencesAndARestartLeaveWhatANormalCloseLeaves) {
  const fs::path closed = CopyOfProgram();  // both first starts import the same folders
  auto sequences = [this] {
    EditUndoFindingsFilterRedo();
    EditThenFindingsFilterThenUndo();
    CopyThenFindingsFilterThenUndo();
  };
  StartIn(closed);
  sequences();
  Close();
  Start();
  sequences();
  Kill();
  ASSERT_TRUE(fs::exists(Program() / "Parlivo.XML.journal"));
  Start();  // replays the journal
  Close();
  EXPECT_TRUE(ReadAll(Program() / "Parlivo.XML") == ReadAll(closed / "Parlivo.XML"))
      << "the restart's table file differs from the close's";
  EXPECT_EQ(TranslatedAt(closed / "Parlivo.XML", 1), "Zwei");  // the redone edit
}

}  // namespace
