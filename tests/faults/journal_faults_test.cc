// The change journal through runs of the editor that are killed with SIGKILL after
// their changes, and the start after them: the session program driven by Qt Test,
// and the real Parlivo on Qt's VNC platform driven by a viewer's keys and clicks.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/journal/change_record.h"
#include "editor/journal/journal_file.h"
#include "fault_support.h"

namespace {

namespace fs = std::filesystem;
using faults::ScratchFolder;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

faults::Launch DriverLaunch(const ScratchFolder& folder, const char* mode) {
  faults::Launch launch;
  launch.arguments = {folder.Path("Parlivo"), mode};
  launch.workingDir = folder.Dir().string();
  launch.environment = {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
  return launch;
}

// Runs the driver's "work" and kills it once it has done its changes; what it did.
std::vector<std::string> WorkAndKill(const ScratchFolder& folder) {
  faults::Child child(DriverLaunch(folder, "work"));
  const bool worked = faults::WaitFor([&] { return folder.Exists("worked") || child.Ended(); }, 120000);
  child.Kill(SIGKILL);
  const faults::Outcome outcome = child.Wait();
  EXPECT_TRUE(worked);
  EXPECT_EQ(outcome.signal, SIGKILL) << outcome.standardError;
  const std::vector<std::string> did = Lines(folder.Read("worked"));
  fs::remove(folder.Path("worked"));
  EXPECT_EQ(did.size(), 4u);
  return did;
}

std::string StrRes(const std::string& id, const std::string& text) {
  return "<StrRes Name=\"" + id + "\" Text=\"" + text + "\"/>";
}

TEST(JournalFaults, AKilledRunsChangesComeBackAtTheNextStartAndSaveWritesThem) {
  ScratchFolder folder("journal");
  faults::MakeProgramFolder(folder, JOURNAL_DRIVER_PATH);
  const std::vector<std::string> did = WorkAndKill(folder);  // the first start: the table file is never written
  ASSERT_EQ(did.size(), 4u);
  EXPECT_FALSE(folder.Exists("Parlivo.XML"));
  ASSERT_TRUE(folder.Exists("Parlivo.XML.journal"));

  const faults::Outcome outcome = faults::Run(DriverLaunch(folder, "save"));
  ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
  // Two imports, an edit, a deletion, a blank made and the copy into blanks.
  EXPECT_NE(outcome.standardOutput.find("note=Recovered 6 changes of a run that did not close"), std::string::npos)
      << outcome.standardOutput;
  EXPECT_NE(outcome.standardOutput.find("panel1=1/295\n"), std::string::npos) << outcome.standardOutput;
  const std::string chinese = folder.Read("Chinese/vltrcClass.XML");
  EXPECT_NE(chinese.find(StrRes(did[0], "Recovered edit")), std::string::npos);
  EXPECT_EQ(chinese.find("\"" + did[1] + "\""), std::string::npos);
  EXPECT_NE(chinese.find(StrRes(did[2], did[3])), std::string::npos);
  // The close wrote the table file with them and removed the journal.
  EXPECT_NE(folder.Read("Parlivo.XML").find("Recovered edit"), std::string::npos);
  EXPECT_FALSE(folder.Exists("Parlivo.XML.journal"));
  // The language pair the killed run had imported is the one the close records.
  EXPECT_EQ(folder.Read("Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
}

TEST(JournalFaults, AJournalBesideATableFileAnotherProgramReplacedIsKeptAsideAndNotReplayed) {
  ScratchFolder folder("journal");
  faults::MakeProgramFolder(folder, JOURNAL_DRIVER_PATH);
  ASSERT_EQ(faults::Run(DriverLaunch(folder, "close")).exitCode, 0);  // a first start that closes
  const std::string table = folder.Read("Parlivo.XML");
  const std::vector<std::string> did = WorkAndKill(folder);
  ASSERT_EQ(did.size(), 4u);
  const std::string journal = folder.Read("Parlivo.XML.journal");
  // Another program puts a table file of its own in its place: one row less.
  std::string other = table;
  const std::size_t row = other.find("<z:row ");
  ASSERT_NE(row, std::string::npos);
  other.erase(row, other.find("/>", row) + 2 - row);
  folder.Write("Parlivo.XML", other);

  const faults::Outcome outcome = faults::Run(DriverLaunch(folder, "save"));
  ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_NE(outcome.standardOutput.find("another version of the table file"), std::string::npos)
      << outcome.standardOutput;
  EXPECT_EQ(folder.Read("Chinese/vltrcClass.XML").find("Recovered edit"), std::string::npos);
  EXPECT_EQ(folder.Read("Parlivo.XML.journal.unmatched"), journal);
  EXPECT_FALSE(folder.Exists("Parlivo.XML.journal"));
}

// The real Parlivo on Qt's VNC platform, driven by keys as a viewer would drive it,
// killed once its changes are journaled; then the start after it.
namespace journal = editor::journal;

std::vector<journal::Step> JournaledSteps(const std::string& path, std::size_t& records) {
  std::vector<journal::Step> steps;
  records = 0;
  try {
    journal::ScanJournal(
        path, [](const journal::JournalHeader&) { return true; },
        [&](journal::RecordType type, std::string_view payload) {
          ++records;
          if (type == journal::RecordType::Step) {
            if (auto step = journal::DecodeStep(payload)) steps.push_back(*step);
          }
          return true;
        });
  } catch (const std::exception&) {
    // Not there yet.
  }
  return steps;
}

TEST(JournalFaults, TheRealParlivoKilledAfterKeysIsRecoveredAtTheNextStart) {
  constexpr std::uint32_t kTab = 0xFF09, kHome = 0xFF50, kEnd = 0xFF57, kF2 = 0xFFBF, kReturn = 0xFF0D,
                          kDown = 0xFF54, kDelete = 0xFFFF, kBackSpace = 0xFF08, kEscape = 0xFF1B,
                          kControl = 0xFFE3;
  ScratchFolder folder("journal");
  faults::MakeProgramFolder(folder, PARLIVO_PATH);
  folder.Write("lsan.supp", "leak:libqvnc.so\n");  // the VNC plugin keeps a few allocations
  const std::string journalPath = folder.Path("Parlivo.XML.journal");
  const int port = faults::FreePort();
  ASSERT_GT(port, 0);
  faults::Launch launch;
  launch.arguments = {folder.Path("Parlivo")};
  launch.workingDir = folder.Dir().string();
  launch.environment = {"QT_QPA_PLATFORM=vnc:size=1024x768:port=" + std::to_string(port), "LANG=C.UTF-8",
                        "LSAN_OPTIONS=suppressions=" + folder.Path("lsan.supp")};
  faults::Child parlivo(launch);
  std::size_t records = 0;
  auto journaled = [&](std::size_t count) {
    return faults::WaitFor(
        [&] {
          JournaledSteps(journalPath, records);
          return records >= count || parlivo.Ended();
        },
        60000) &&
           records >= count;
  };
  // The start is over once both default imports are journaled; the focus is then in
  // the first box of the head bar, five Tabs before the grid.
  ASSERT_TRUE(journaled(2));
  faults::VncViewer keys(port, 600);
  ASSERT_TRUE(keys.Connected());
  faults::WaitFor([] { return false; }, 1500);  // the window shows and takes the focus
  for (int i = 0; i < 5; ++i) keys.Tap(kTab);
  keys.Tap(kHome, {kControl});
  keys.Tap(kEnd);  // the first row's Translated cell
  keys.Tap(kF2);
  keys.Tap('a', {kControl});
  keys.Type("Recovered edit");
  keys.Tap(kReturn);
  keys.Tap(kDown);  // leaving the row posts it
  ASSERT_TRUE(journaled(3));
  keys.Tap(kDown);
  keys.Tap(kDown);
  keys.Tap(kDelete, {kControl}, 500);
  keys.Tap(kReturn);  // "Delete record?": OK
  ASSERT_TRUE(journaled(4));
  keys.Tap(kDown);
  keys.Tap(kF2);
  keys.Tap('a', {kControl});
  keys.Tap(kBackSpace);
  keys.Tap(kReturn);
  keys.Tap(kDown);
  ASSERT_TRUE(journaled(5));
  // The grid's menu by a right click in the grid (the window stands at 227,133, its
  // grid below the 29 pixels of the head bar), then its second item by its key. On a
  // loaded machine the menu may not be up yet when the key comes: Esc takes back
  // whatever the key did instead, and the user tries again.
  bool copied = false;
  for (int attempt = 0; attempt < 5 && !copied; ++attempt) {
    keys.Tap(kEscape, {}, 300);
    keys.Click(227 + 400, 133 + 300, 4, 1500);
    keys.Tap('2');  // "&2.空白处复制原文"
    copied = faults::WaitFor(
        [&] {
          JournaledSteps(journalPath, records);
          return records >= 6 || parlivo.Ended();
        },
        5000) &&
             records >= 6;
  }
  ASSERT_TRUE(copied);
  parlivo.Kill(SIGKILL);
  EXPECT_EQ(parlivo.Wait().signal, SIGKILL);

  const std::vector<journal::Step> steps = JournaledSteps(journalPath, records);
  ASSERT_EQ(steps.size(), 4u);
  const journal::RowChange& edit = steps[0].changes.at(0);
  EXPECT_EQ(edit.id, "clsAuthorName");
  EXPECT_EQ(edit.cells.at(0).after, "Recovered edit");
  const std::string deleted = steps[1].changes.at(0).id;
  const std::string blank = steps[2].changes.at(0).id;
  ASSERT_EQ(steps[3].kind, journal::StepKind::CopyIntoBlanks);
  const std::string original = steps[3].changes.at(0).cells.at(0).after.value_or("");
  EXPECT_EQ(steps[3].changes.at(0).id, blank);

  // The next start, and a Save and a close, through the session program.
  fs::remove(folder.Path("Parlivo"));
  fs::create_symlink(JOURNAL_DRIVER_PATH, folder.Path("Parlivo"));
  const faults::Outcome outcome = faults::Run(DriverLaunch(folder, "save"));
  ASSERT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_NE(outcome.standardOutput.find("note=Recovered 6 changes"), std::string::npos) << outcome.standardOutput;
  const std::string chinese = folder.Read("Chinese/vltrcClass.XML");
  EXPECT_NE(chinese.find(StrRes("clsAuthorName", "Recovered edit")), std::string::npos);
  EXPECT_EQ(chinese.find("\"" + deleted + "\""), std::string::npos);
  EXPECT_NE(chinese.find(StrRes(blank, original)), std::string::npos);
}

}  // namespace
