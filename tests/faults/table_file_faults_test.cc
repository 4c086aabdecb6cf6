// The table file and the resource files when things go wrong: broken table files
// refused with a message that says what and where, leaving the file as it was; saves
// killed or starved part-way (kill -9, SIGXFSZ, a file size limit standing in for a
// full disk) leaving the previous file whole and nothing partial under its name; and
// targets whose folders are missing or are files.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/logic/resource_export.h"
#include "editor/table/resource_table.h"
#include "fault_support.h"
#include "platform/failures.h"
#include "text/code_page.h"

namespace {

namespace fs = std::filesystem;
using faults::Outcome;
using faults::ScratchFolder;

// A table file as the editor saves it: `rows` rows whose texts end in `tail`.
std::string SavedTable(int rows, const std::string& tail) {
  ScratchFolder folder("saved");
  faults::Launch launch;
  launch.arguments = {TABLE_SAVER_PATH, folder.Path("Parlivo.XML"), std::to_string(rows), tail};
  Outcome outcome = faults::Run(launch);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  return folder.Read("Parlivo.XML");
}

std::string Garbage(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 23);
  }
  return bytes;
}

struct BadTable {
  const char* name;
  std::string bytes;
};

// Table files that are not saved record sets, each with what the reader should name.
std::vector<BadTable> BadTables() {
  const std::string good = SavedTable(200, "good");
  std::string corrupt = good;
  corrupt.replace(corrupt.find("<z:row", corrupt.size() / 2), 6, "<z:r<w");
  std::string hugeGarbage = "<xml>\r\n" + std::string(32 * 1024 * 1024, '<');
  return {
      {"Empty", ""},
      {"Truncated", good.substr(0, good.size() / 2)},
      {"CutInTheSchema", good.substr(0, good.find("<rs:data>"))},
      {"Corrupt", corrupt},
      {"NotXml", "Original=English\r\nTranslated=Chinese\r\n"},
      {"XmlButNoRecordSet", "<html><body>Parlivo</body></html>"},
      {"BinaryGarbage", Garbage(64 * 1024, 7)},
      {"NulBytesOnly", std::string(4096, '\0')},
      {"Utf16MarkThenGarbage", "\xFF\xFE" + Garbage(1001, 9)},
      {"HugeGarbage", hugeGarbage},
      // What a crash or another program can leave: NULs after the table, two tables
      // one after the other, bytes that are not UTF-8, a reference to no character.
      {"NulPaddedAfterTheTable", good + std::string(8 * 1024 * 1024, '\0')},
      {"NulPaddedInsideTheRows", good.substr(0, good.size() / 2) + std::string(1024 * 1024, '\0')},
      // (a value longer than the reader holds while it looks for its end)
      {"CutInAValueThenNuls", good.substr(0, good.find("good'", good.size() / 2) + 2) + std::string(40 << 20, '\0')},
      {"SecondTableAfterTheFirst", good + "\r\n" + good},
      {"InvalidUtf8Byte", std::string(good).replace(good.find("good", good.size() / 2), 1, "\xFF")},
      {"ReferenceToNul", std::string(good).replace(good.find("good", good.size() / 2), 4, "&#0;")},
  };
}

constexpr std::string_view kNotARecordSet = "\" is not a saved record set: ";

TEST(TableFileFaults, BrokenTableFilesAreRefusedAndLeftAsTheyWere) {
  text::ScopedCodePage utf8("UTF-8");
  for (const BadTable& bad : BadTables()) {
    ScratchFolder folder("broken_table");
    folder.Write("Parlivo.XML", bad.bytes);
    editor::TResourceTable table;
    try {
      table.OpenFromFile(folder.Path("Parlivo.XML"));
      ADD_FAILURE() << bad.name << " opened";
    } catch (const platform::EOleException& failure) {
      const std::string message = failure.what();
      EXPECT_TRUE(message.starts_with("The table file \"" + folder.Path("Parlivo.XML") + std::string(kNotARecordSet)))
          << bad.name << ": " << message;
      EXPECT_NE(message.find("(line "), std::string::npos) << bad.name << ": " << message;
      EXPECT_LT(message.size(), 400u) << bad.name;  // says where, without quoting the file
    }
    EXPECT_FALSE(table.IsOpen()) << bad.name;
    EXPECT_EQ(folder.Read("Parlivo.XML"), bad.bytes) << bad.name;
  }
}

// The editor's real start on those files (the session program: the window's start
// and close with its boxes printed): the "Application Error" box, exit code 1, and
// the table file, the settings file and the language folders exactly as they were.
TEST(TableFileFaults, EditorStartOnABrokenTableFileEndsWithTheApplicationErrorBox) {
#ifndef PARLIVO_SESSION_PATH
  GTEST_SKIP() << "the window is not built";
#else
  for (const BadTable& bad : BadTables()) {
    ScratchFolder folder("session");
    faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
    folder.Write("Parlivo.XML", bad.bytes);
    folder.Write("Parlivo.INI", "Original=English\r\nTranslated=German\r\n");
    const auto before = folder.Snapshot();
    faults::Launch launch;
    launch.arguments = {folder.Path("Parlivo")};
    launch.workingDir = folder.Dir().string();
    launch.environment = {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
    const Outcome outcome = faults::Run(launch);
    EXPECT_EQ(outcome.exitCode, 1) << bad.name << ": " << outcome.standardError;
    const std::string box = "Application Error\nException EOleException in module Parlivo at ";
    const std::size_t at = outcome.standardError.find(box);
    ASSERT_NE(at, std::string::npos) << bad.name << ": " << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("The table file \"" + folder.Path("Parlivo.XML") + std::string(kNotARecordSet), at),
              std::string::npos)
        << bad.name;
    EXPECT_EQ(folder.Snapshot(), before) << bad.name;
  }
#endif
}

TEST(TableFileFaults, HugeTableSurvivesAStartAndACloseByteForByte) {
#ifndef PARLIVO_SESSION_PATH
  GTEST_SKIP() << "the window is not built";
#else
  ScratchFolder folder("huge");
  faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
  const std::string huge = SavedTable(100000, std::string(200, 'h'));
  ASSERT_GT(huge.size(), 40u * 1024 * 1024);
  folder.Write("Parlivo.XML", huge);
  faults::Launch launch;
  launch.arguments = {folder.Path("Parlivo")};
  launch.environment = {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
  const Outcome outcome = faults::Run(launch);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_TRUE(folder.Read("Parlivo.XML") == huge);
#endif
}

// Files in the folder other than the ones named: what an interrupted save left.
std::vector<std::string> OtherFiles(const ScratchFolder& folder, const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Dir())) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

// A first start beside a missing language folder names the file it could not open
// and goes on with that column empty; what was imported is kept in the table file.
TEST(TableFileFaults, FirstStartWithoutALanguageFolderNamesTheMissingFile) {
#ifndef PARLIVO_SESSION_PATH
  GTEST_SKIP() << "the window is not built";
#else
  ScratchFolder folder("no_chinese");
  faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH, {"English"});
  faults::Launch launch;
  launch.arguments = {folder.Path("Parlivo")};
  launch.environment = {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
  const Outcome outcome = faults::Run(launch);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.standardError.find("Application Error"), std::string::npos) << outcome.standardError;
  EXPECT_NE(outcome.standardError.find("Parlivo\nCannot open file \"" + folder.Path("Chinese/vltrcClass.XML") +
                                       "\". No such file or directory.\n"),
            std::string::npos)
      << outcome.standardError;
  editor::TResourceTable table;
  table.OpenFromFile(folder.Path("Parlivo.XML"));
  EXPECT_GT(table.RowCount(), 0);
#endif
}

// The close saves the table; when that fails the user sees why, and the previous
// table file (and the settings file, written after it) stay as they were.
TEST(TableFileFaults, CloseThatCannotSaveTheTableSaysWhyAndKeepsThePreviousOne) {
#ifndef PARLIVO_SESSION_PATH
  GTEST_SKIP() << "the window is not built";
#else
  const std::string previous = SavedTable(20000, "previous");
  struct Case {
    const char* name;
    bool tableIsAFolder;
    std::string kind;
    std::string message;
  };
  for (const Case& c : {Case{"DiskFull", false, "EWriteError", "Stream write error."},
                        Case{"NameTakenByAFolder", true, "EFCreateError", "Is a directory."}}) {
    ScratchFolder folder("close");
    faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
    if (c.tableIsAFolder) {
      fs::create_directories(folder.Path("Parlivo.XML"));
    } else {
      folder.Write("Parlivo.XML", previous);
      folder.Write("Parlivo.INI", "Original=English\r\nTranslated=Chinese\r\n");
    }
    const auto before = folder.Snapshot();
    faults::Launch launch;
    launch.arguments = {folder.Path("Parlivo")};
    launch.environment = {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
    launch.fileSizeLimit = 1024 * 1024;
    launch.ignoreFileSizeSignal = true;
    const Outcome outcome = faults::Run(launch);
    EXPECT_EQ(outcome.exitCode, 1) << c.name << ": " << outcome.standardError;
    const std::string box = "Application Error\nException " + c.kind + " in module Parlivo at ";
    const std::size_t at = outcome.standardError.find(box);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << outcome.standardError;
    EXPECT_TRUE(outcome.standardError.ends_with(c.message + "\n")) << c.name << ": " << outcome.standardError;
    // With no table file to open, the start imported the default pair; the close
    // could not save it, so the change journal keeps it for the next start. The
    // record of what the start took in from the language folders is there too.
    auto after = folder.Snapshot();
    const std::vector<std::string> kept = c.tableIsAFolder
                                              ? std::vector<std::string>{"Parlivo.XML.journal", "Parlivo.XML.sync"}
                                              : std::vector<std::string>{"Parlivo.XML.sync"};
    for (const std::string& name : kept) after.erase(name);
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(OtherFiles(folder, {"Parlivo", "Parlivo.XML", "Parlivo.INI", "English", "Chinese"}), kept) << c.name;
  }
#endif
}

TEST(TableFileFaults, SaveKilledPartWayLeavesThePreviousTableWhole) {
  const int rows = 100000;
  const std::string previous = SavedTable(rows, "previous");
  const std::string next = SavedTable(rows, "next");
  ScratchFolder folder("killed");
  folder.Write("Parlivo.XML", previous);

  // kill -9 while a save is writing: saving over and over, killed once a file
  // beside the table has begun to fill.
  faults::Launch saver;
  saver.arguments = {TABLE_SAVER_PATH, folder.Path("Parlivo.XML"), std::to_string(rows), "next", "again"};
  faults::Child child(saver);
  const bool writing = faults::WaitFor(
      [&] {
        for (const std::string& name : OtherFiles(folder, {"Parlivo.XML"})) {
          std::error_code ignored;
          if (fs::file_size(folder.Path(name), ignored) > 0) return true;
        }
        return child.Ended();
      },
      600000);
  ASSERT_TRUE(writing);
  child.Kill(SIGKILL);
  const Outcome killed = child.Wait();
  EXPECT_EQ(killed.signal, SIGKILL) << killed.standardError;
  const std::string left = folder.Read("Parlivo.XML");
  EXPECT_TRUE(left == previous || left == next) << "a partial table file of " << left.size() << " bytes";
  for (const std::string& name : OtherFiles(folder, {"Parlivo.XML"})) EXPECT_TRUE(name.starts_with(".")) << name;

  // Starting again: the table opens whole.
  editor::TResourceTable table;
  table.OpenFromFile(folder.Path("Parlivo.XML"));
  EXPECT_EQ(table.RowCount(), rows);
}

TEST(TableFileFaults, SaveStoppedByTheFileSizeLimitLeavesThePreviousTableWhole) {
  const std::string previous = SavedTable(100, "previous");
  struct Case {
    const char* name;
    bool ignoreSignal;
    int exitCode;
    int signal;
    std::string message;
  };
  for (const Case& c : {Case{"KilledBySigxfsz", false, -1, SIGXFSZ, ""},
                        Case{"DiskFull", true, 1, 0, "EWriteError: Stream write error\n"}}) {
    ScratchFolder folder("limited");
    folder.Write("Parlivo.XML", previous);
    faults::Launch saver;
    saver.arguments = {TABLE_SAVER_PATH, folder.Path("Parlivo.XML"), "20000", "next"};
    saver.fileSizeLimit = 1024 * 1024;
    saver.ignoreFileSizeSignal = c.ignoreSignal;
    const Outcome outcome = faults::Run(saver);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(outcome.signal, c.signal) << c.name;
    EXPECT_EQ(outcome.standardError, c.message) << c.name;
    EXPECT_TRUE(folder.Read("Parlivo.XML") == previous) << c.name;
    const std::vector<std::string> others = OtherFiles(folder, {"Parlivo.XML"});
    if (c.ignoreSignal) {
      EXPECT_EQ(others, std::vector<std::string>{}) << c.name;  // a failed save tidies up
    }
  }
}

TEST(TableFileFaults, SaveToAPlaceThatCannotHoldTheFileSaysWhy) {
  ScratchFolder folder("places");
  folder.Write("plain", "a regular file");
  fs::create_directories(folder.Path("Parlivo.XML"));
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  for (const Case& c : {Case{"FolderIsAFile", folder.Path("plain/Parlivo.XML"), "Not a directory"},
                        Case{"MissingFolder", folder.Path("gone/Parlivo.XML"), "No such file or directory"},
                        Case{"NameTakenByAFolder", folder.Path("Parlivo.XML"), "Is a directory"}}) {
    faults::Launch saver;
    saver.arguments = {TABLE_SAVER_PATH, c.path, "10", "x"};
    const Outcome outcome = faults::Run(saver);
    EXPECT_EQ(outcome.exitCode, 1) << c.name;
    EXPECT_EQ(outcome.standardError, "EFCreateError: Cannot create file \"" + c.path + "\". " + c.reason + "\n") << c.name;
  }
  EXPECT_TRUE(fs::is_directory(folder.Path("Parlivo.XML")));
  EXPECT_EQ(OtherFiles(folder, {"plain", "Parlivo.XML"}), std::vector<std::string>{});
}

// "Save" writes the target language's resource files the same way: a full disk or a
// missing language folder leaves the files that were there whole.
TEST(TableFileFaults, ExportThatCannotWriteLeavesTheResourceFilesWhole) {
  ScratchFolder folder("export");
  folder.Write("German/vltrc0.XML", "previous 0");
  folder.Write("German/vltrc1.XML", "previous 1");
  faults::Launch exporter;
  exporter.arguments = {TABLE_SAVER_PATH, folder.Path(""), "40000", "next", "export", "German"};
  exporter.fileSizeLimit = 512 * 1024;
  exporter.ignoreFileSizeSignal = true;
  const Outcome outcome = faults::Run(exporter);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.standardError, "EWriteError: Stream write error\n");
  EXPECT_EQ(folder.Read("German/vltrc0.XML"), "previous 0");
  EXPECT_EQ(folder.Read("German/vltrc1.XML"), "previous 1");
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path("German"))) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"vltrc0.XML", "vltrc1.XML"}));

  exporter.fileSizeLimit.reset();
  exporter.arguments = {TABLE_SAVER_PATH, folder.Path(""), "10", "x", "export", "Klingon"};
  const Outcome missing = faults::Run(exporter);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.standardError, "EFCreateError: Cannot create file \"" + folder.Path("Klingon/vltrc0.XML") +
                                       "\". No such file or directory\n");
}

}  // namespace
