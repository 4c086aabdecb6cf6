// The change journal through a real run of the editor that is killed with SIGKILL
// after its changes, and the start after it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
