// The change journal through runs of the editor that are killed with SIGKILL after
// their changes, and the start after them: the session program driven by Qt Test
// (which can also print the status bar), and the real Parlivo on Qt's VNC platform,
// driven by a viewer's keys and clicks both times and closed by SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
// killed once its changes are journaled; then the real Parlivo again at the start
// after it, saved and closed by SIGTERM.
namespace journal = editor::journal;

// What the journal holds so far: the kind of every whole record, and the steps.
struct Journaled {
  std::vector<journal::RecordType> kinds;
  std::vector<journal::Step> steps;
  std::size_t Count(journal::RecordType kind) const { return std::count(kinds.begin(), kinds.end(), kind); }
};

Journaled ReadJournal(const std::string& path) {
  Journaled journaled;
  try {
    journal::ScanJournal(
        path, [](const journal::JournalHeader&) { return true; },
        [&](journal::RecordType type, std::string_view payload) {
          journaled.kinds.push_back(type);
          if (type == journal::RecordType::Step) {
            if (auto step = journal::DecodeStep(payload)) journaled.steps.push_back(*step);
          }
          return true;
        });
  } catch (const std::exception&) {
    // Not there yet.
  }
  return journaled;
}

faults::Launch ParlivoOnVnc(const ScratchFolder& folder, int port) {
  faults::Launch launch;
  launch.arguments = {folder.Path("Parlivo")};
  launch.workingDir = folder.Dir().string();
  launch.environment = {"QT_QPA_PLATFORM=vnc:size=1024x768:port=" + std::to_string(port), "LANG=C.UTF-8",
                        "LSAN_OPTIONS=suppressions=" + folder.Path("lsan.supp")};
  return launch;
}

TEST(JournalFaults, TheRealParlivoKilledAfterKeysIsRecoveredAtTheNextStart) {
  constexpr std::uint32_t kTab = 0xFF09, kHome = 0xFF50, kEnd = 0xFF57, kF2 = 0xFFBF, kReturn = 0xFF0D,
                          kDown = 0xFF54, kDelete = 0xFFFF, kBackSpace = 0xFF08, kEscape = 0xFF1B,
                          kControl = 0xFFE3;
  // The window places itself at 227,133 (no window manager on this platform): a
  // point in the grid's Original column, below the head bar, and the Save button.
  constexpr int kGridX = 227 + 400, kGridY = 133 + 300, kSaveX = 227 + 664 + 25, kSaveY = 133 + 5 + 9;
  ScratchFolder folder("journal");
  faults::MakeProgramFolder(folder, PARLIVO_PATH);
  folder.Write("lsan.supp", "leak:libqvnc.so\n");  // the VNC plugin keeps a few allocations
  const std::string journalPath = folder.Path("Parlivo.XML.journal");
  int port = faults::FreePort();
  ASSERT_GT(port, 0);
  faults::Child parlivo(ParlivoOnVnc(folder, port));
  Journaled journaled;
  auto journaledUntil = [&](faults::Child& child, const std::function<bool()>& done, int ms) {
    return faults::WaitFor(
               [&] {
                 journaled = ReadJournal(journalPath);
                 return done() || child.Ended();
               },
               ms) &&
           done();
  };
  auto records = [&](std::size_t count) {
    return journaledUntil(parlivo, [&] { return journaled.kinds.size() >= count; }, 60000);
  };
  // The start is over once both default imports are journaled; the focus is then in
  // the first box of the head bar, five Tabs before the grid.
  ASSERT_TRUE(records(2));
  {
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
    ASSERT_TRUE(records(3));
    keys.Tap(kDown);
    keys.Tap(kDown);
    keys.Tap(kDelete, {kControl}, 500);
    keys.Tap(kReturn);  // "Delete record?": OK
    ASSERT_TRUE(records(4));
    keys.Tap(kDown);
    keys.Tap(kF2);
    keys.Tap('a', {kControl});
    keys.Tap(kBackSpace);
    keys.Tap(kReturn);
    keys.Tap(kDown);
    ASSERT_TRUE(records(5));
    // The grid's menu by a right click in the grid, then its second item by its key.
    // On a loaded machine the menu may not be up yet when the key comes: Esc takes
    // back whatever the key did instead, and the user tries again.
    bool copied = false;
    for (int attempt = 0; attempt < 5 && !copied; ++attempt) {
      keys.Tap(kEscape, {}, 300);
      keys.Click(kGridX, kGridY, 4, 1500);
      keys.Tap('2');  // "&2.空白处复制原文"
      copied = journaledUntil(parlivo, [&] { return journaled.kinds.size() >= 6; }, 5000);
    }
    ASSERT_TRUE(copied);
  }
  parlivo.Kill(SIGKILL);
  EXPECT_EQ(parlivo.Wait().signal, SIGKILL);

  journaled = ReadJournal(journalPath);
  ASSERT_EQ(journaled.kinds.size(), 6u);
  const std::vector<journal::Step>& steps = journaled.steps;
  ASSERT_EQ(steps.size(), 4u);
  const journal::RowChange& edit = steps[0].changes.at(0);
  EXPECT_EQ(edit.id, "clsAuthorName");
  EXPECT_EQ(edit.cells.at(0).after, "Recovered edit");
  const std::string deleted = steps[1].changes.at(0).id;
  const std::string blank = steps[2].changes.at(0).id;
  ASSERT_EQ(steps[3].kind, journal::StepKind::CopyIntoBlanks);
  const std::string original = steps[3].changes.at(0).cells.at(0).after.value_or("");
  EXPECT_EQ(steps[3].changes.at(0).id, blank);
  EXPECT_FALSE(folder.Exists("Parlivo.XML"));  // the killed run was the first start

  // The next start, the real Parlivo again. Its history is the recovered one: Ctrl+Z
  // in the grid (given the focus by a click) takes back the copy into blanks, and the
  // undo reaches the journal. The window may not be up when the first click comes,
  // so the user tries until it does; a late second Ctrl+Z takes back one step more,
  // which the redo below gives back too.
  port = faults::FreePort();
  ASSERT_GT(port, 0);
  faults::Child restarted(ParlivoOnVnc(folder, port));
  faults::VncViewer viewer(port, 600);
  ASSERT_TRUE(viewer.Connected());
  auto journaledOnRestart = [&](const std::function<bool()>& done, int ms) {
    return journaledUntil(restarted, done, ms);
  };
  bool undone = false;
  for (int attempt = 0; attempt < 10 && !undone; ++attempt) {
    viewer.Click(kGridX, kGridY, 1);
    viewer.Tap('z', {kControl});
    undone = journaledOnRestart([&] { return journaled.kinds.size() > 6; }, 10000);
  }
  ASSERT_TRUE(undone) << "no undo after the restart";
  const std::size_t undos = journaled.Count(journal::RecordType::Undo);
  ASSERT_GE(undos, 1u);
  EXPECT_EQ(journaled.kinds.size(), 6 + undos);  // nothing but undos since the restart

  // Save writes the recovered texts, without the copy into blanks that was undone.
  auto savedHas = [&](const std::string& text) {
    return faults::WaitFor(
               [&] { return folder.Read("Chinese/vltrcClass.XML").find(text) != std::string::npos || restarted.Ended(); },
               60000) &&
           folder.Read("Chinese/vltrcClass.XML").find(text) != std::string::npos;
  };
  viewer.Click(kSaveX, kSaveY, 1);
  ASSERT_TRUE(savedHas(StrRes("clsAuthorName", "Recovered edit")));
  std::string chinese = folder.Read("Chinese/vltrcClass.XML");
  EXPECT_EQ(chinese.find("\"" + deleted + "\""), std::string::npos);
  EXPECT_EQ(chinese.find(StrRes(blank, original)), std::string::npos);

  // Ctrl+Y gives back what was undone (a Ctrl+Y with nothing to redo does nothing);
  // the second Save writes the copied original too.
  bool redone = false;
  for (int attempt = 0; attempt < 10 && !redone; ++attempt) {
    viewer.Click(kGridX, kGridY, 1);  // the Save button took the focus
    for (std::size_t k = journaled.Count(journal::RecordType::Redo); k < undos; ++k) viewer.Tap('y', {kControl});
    redone = journaledOnRestart([&] { return journaled.Count(journal::RecordType::Redo) >= undos; }, 10000);
  }
  ASSERT_TRUE(redone);
  viewer.Click(kSaveX, kSaveY, 1);
  ASSERT_TRUE(savedHas(StrRes(blank, original)));
  chinese = folder.Read("Chinese/vltrcClass.XML");
  EXPECT_NE(chinese.find(StrRes("clsAuthorName", "Recovered edit")), std::string::npos);
  EXPECT_EQ(chinese.find("\"" + deleted + "\""), std::string::npos);

  // SIGTERM closes it as the window's close does: the table file is written with
  // every recovered change and the journal goes.
  restarted.Kill(SIGTERM);
  const bool ended = faults::WaitFor([&] { return restarted.Ended(); }, 60000);
  if (!ended) restarted.Kill(SIGKILL);
  const faults::Outcome outcome = restarted.Wait();
  ASSERT_TRUE(ended) << "SIGTERM did not close it";
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  const std::string table = folder.Read("Parlivo.XML");
  EXPECT_NE(table.find("'Recovered edit'"), std::string::npos);  // the table file quotes with '
  EXPECT_EQ(table.find("'" + deleted + "'"), std::string::npos);
  EXPECT_NE(table.find("'" + blank + "'"), std::string::npos);
  EXPECT_FALSE(folder.Exists("Parlivo.XML.journal"));
  EXPECT_EQ(folder.Read("Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
}

}  // namespace
