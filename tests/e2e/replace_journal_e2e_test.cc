// A replace-all of the real Parlivo and the change journal, on a virtual X screen with
// real X input: once the dialog has taken "全部替换&A" and the window the next keys, a
// kill -9 followed by a restart leaves the table file that a normal close after the
// same replace-all, in a copy of the folder, leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "parlivo_window.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::XSession;
using std::chrono::milliseconds;

using e2e::kFirstRowY;
using e2e::kResFileX;

class ReplaceJournalE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_replace_journal_e2e")) return;
    for (const char* language : {"English", "Chinese"}) CopySample(language, Program());
  }

  // Ends the program with SIGKILL once it has handled every key given so far: the
  // grid's context menu, opened after them, shows it.
  void Kill() {
    ASSERT_TRUE(OpenContextMenu(kResFileX, kFirstRowY)) << "the context menu did not open";
    parlivo_.reset();
    ASSERT_TRUE(x_->WaitForNoWindow(e2e::kParlivoTitle));
  }
};

TEST_F(ReplaceJournalE2E, AKillAfterAReplaceAllAndARestartLeaveWhatANormalCloseLeaves) {
  Start();
  Close();  // the first start imports; its close writes the table file both runs start from
  const std::string before = ReadAll(Program() / "Parlivo.XML");
  const fs::path closed = root_ / "closed";
  fs::copy(Program(), closed, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

  StartIn(closed);
  ReplaceAll("(&C)", "(&K)");
  Close();
  const std::string expected = ReadAll(closed / "Parlivo.XML");
  ASSERT_FALSE(expected == before) << "the replace-all did not reach the table file";

  Start();
  ReplaceAll("(&C)", "(&K)");
  Kill();
  ASSERT_TRUE(fs::exists(Program() / "Parlivo.XML.journal"));
  Start();  // replays the journal
  Close();
  EXPECT_TRUE(ReadAll(Program() / "Parlivo.XML") == expected) << "the restart's table file differs from the close's";
}

}  // namespace
