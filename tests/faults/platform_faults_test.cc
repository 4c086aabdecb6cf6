// The editor's files met as they are on a real desk, through the real programs: a
// pipe or a device where a file should be, links into a checkout, protected files and
// folders as an ordinary user meets them, a killed save's leftovers, a termination
// signal, a display that goes away, and a second editor on the same folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

namespace fs = std::filesystem;
using faults::Child;
using faults::Launch;
using faults::Outcome;
using faults::ScratchFolder;

using faults::AsOrdinaryUser;
using faults::GiveToOrdinaryUser;

// The editor under `program` (the session program or the real Parlivo) in `folder`,
// on the offscreen platform unless `environment` says otherwise. Under root it runs
// as nobody when `ordinaryUser` asks for it, so that protections hold.
Launch EditorIn(const ScratchFolder& folder, std::vector<std::string> environment = {}, bool ordinaryUser = false) {
  Launch launch;
  if (ordinaryUser) launch.arguments = AsOrdinaryUser();
  launch.arguments.push_back(folder.Path("Parlivo"));
  launch.workingDir = folder.Dir().string();
  launch.environment = {"LANG=C.UTF-8"};
  if (std::none_of(environment.begin(), environment.end(), [](const std::string& e) { return e.starts_with("QT_QPA_PLATFORM="); })) {
    launch.environment.push_back("QT_QPA_PLATFORM=offscreen");
  }
  launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
  return launch;
}

// Waits a minute at most (a slow start under the sanitizers); a program that has not
// ended by then is killed, and the test fails instead of hanging.
Outcome EndWithin(Child& child, const char* what) {
  const bool ended = faults::WaitFor([&] { return child.Ended(); }, 60000);
  EXPECT_TRUE(ended) << what << " did not end";
  if (!ended) child.Kill(SIGKILL);
  return child.Wait();
}

Outcome RunWithin(const Launch& launch, const char* what) {
  Child child(launch);
  return EndWithin(child, what);
}

bool WaitForFile(const ScratchFolder& folder, const std::string& name) {
  return faults::WaitFor([&] { return folder.Exists(name); }, 60000);
}

// A table file as the editor writes it at the first start beside English and Chinese.
std::string SavedTable() {
  static const std::string table = [] {
    ScratchFolder folder("first_start");
    faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
    const Outcome outcome = RunWithin(EditorIn(folder), "the first start");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    return folder.Read("Parlivo.XML");
  }();
  return table;
}

const std::string kSettings = "Original=English\r\nTranslated=Chinese\r\n";

struct stat StatOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

TEST(PlatformFaults, APipeOrADeviceInPlaceOfAnEditorFileIsRefusedAtOnceNamingIt) {
  struct Case {
    const char* name;
    const char* file;    // the file that is no regular file
    const char* device;  // linked to, or a named pipe made there when null
    bool withTable;      // a saved table file beside it
    const char* kind;
  };
  const std::vector<Case> cases = {
      {"TablePipe", "Parlivo.XML", nullptr, false, "a named pipe"},
      {"TableZero", "Parlivo.XML", "/dev/zero", false, "a character device"},
      {"SettingsPipe", "Parlivo.INI", nullptr, true, "a named pipe"},
      {"SettingsRandom", "Parlivo.INI", "/dev/urandom", true, "a character device"},
      {"ResourcePipe", "English/vltrcDesgn.XML", nullptr, false, "a named pipe"},
      {"ResourceZero", "Chinese/vltrcInsp.XML", "/dev/zero", false, "a character device"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder("not_regular");
    faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
    if (c.withTable) folder.Write("Parlivo.XML", SavedTable());
    fs::remove(folder.Path(c.file));
    if (c.device) {
      fs::create_symlink(c.device, folder.Path(c.file));
    } else {
      ASSERT_EQ(::mkfifo(folder.Path(c.file).c_str(), 0644), 0);
    }
    const auto before = folder.Snapshot();

    const Outcome outcome = RunWithin(EditorIn(folder), c.name);
    // A table or settings file refused ends the start; a resource file refused at the
    // first start is shown in a box, and the window comes up without that column.
    const bool ends = std::string(c.file).starts_with("Parlivo.");
    EXPECT_EQ(outcome.exitCode, ends ? 1 : 0) << c.name << ": " << outcome.standardError;
    const std::string message = ends ? "Application Error\nException EFOpenError in module Parlivo at " : "Parlivo\n";
    const std::size_t at = outcome.standardError.find(message);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("Cannot open file \"" + folder.Path(c.file) + "\". It is not a regular file (" +
                                             c.kind + ")",
                                         at),
              std::string::npos)
        << c.name << ": " << outcome.standardError;
    // What the refused file is stays so; a table or settings file refused at the
    // start leaves every file alone.
    EXPECT_TRUE(c.device ? fs::is_symlink(folder.Path(c.file)) : S_ISFIFO(StatOf(folder.Path(c.file)).st_mode)) << c.name;
    if (std::string(c.file).starts_with("Parlivo.")) {
      EXPECT_EQ(folder.Snapshot(), before) << c.name;
    }
  }
}

// The program folder links its table and settings files into a checkout; a killed
// save once left a temporary file there.
TEST(PlatformFaults, LinkedTableAndSettingsFilesAreSavedThroughTheLinks) {
  ScratchFolder folder("linked");
  faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
  folder.Write("checkout/Parlivo.XML", SavedTable());
  folder.Write("checkout/Parlivo.INI", "Original=English\nTranslated=Chinese\n");
  folder.Write("checkout/.Parlivo.XML.AbC123", "the half of a killed save");
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.Path("checkout/.Parlivo.XML.AbC123").c_str(), hourAgo, 0), 0);
  fs::create_symlink("checkout/Parlivo.XML", folder.Path("Parlivo.XML"));
  fs::create_symlink(folder.Path("checkout/Parlivo.INI"), folder.Path("Parlivo.INI"));
  const ino_t tableInode = StatOf(folder.Path("checkout/Parlivo.XML")).st_ino;

  const Outcome outcome = RunWithin(EditorIn(folder), "the editor");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_TRUE(fs::is_symlink(folder.Path("Parlivo.XML")));
  EXPECT_TRUE(fs::is_symlink(folder.Path("Parlivo.INI")));
  // Replaced in the checkout: a new file there, with what the close wrote.
  EXPECT_NE(StatOf(folder.Path("checkout/Parlivo.XML")).st_ino, tableInode);
  EXPECT_TRUE(folder.Read("checkout/Parlivo.XML") == SavedTable());
  EXPECT_EQ(folder.Read("checkout/Parlivo.INI"), kSettings);
  std::vector<std::string> checkout;
  for (const auto& entry : fs::directory_iterator(folder.Path("checkout"))) checkout.push_back(entry.path().filename());
  std::sort(checkout.begin(), checkout.end());
  EXPECT_EQ(checkout, (std::vector<std::string>{"Parlivo.INI", "Parlivo.XML"}));
}

// Protections as an ordinary user meets them (the tests run as root in CI: the
// editor then runs as nobody).
TEST(PlatformFaults, ProtectedFilesAndFoldersAsAnOrdinaryUserMeetsThem) {
  {
    // A write-protected table file in the user's own folder: the close refuses it as
    // a plain write would, and leaves both files as they were.
    ScratchFolder folder("protected");
    faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
    folder.Write("Parlivo.XML", SavedTable());
    folder.Write("Parlivo.INI", kSettings);
    GiveToOrdinaryUser(folder);
    ASSERT_EQ(::chmod(folder.Path("Parlivo.XML").c_str(), 0444), 0);
    const auto before = folder.Snapshot();
    const Outcome outcome = RunWithin(EditorIn(folder, {}, true), "the editor on a protected table");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("Cannot create file \"" + folder.Path("Parlivo.XML") + "\". Permission denied"),
              std::string::npos)
        << outcome.standardError;
    auto after = folder.Snapshot();
    after.erase("Parlivo.XML.sync");  // the start's record of the language folders
    EXPECT_EQ(after, before);
  }
  {
    // An installed program: the folder is not the user's to write, its table and
    // settings files are. The close writes both in place instead of losing them.
    ScratchFolder folder("installed");
    faults::MakeProgramFolder(folder, PARLIVO_SESSION_PATH);
    folder.Write("Parlivo.XML", SavedTable());
    folder.Write("Parlivo.INI", "Original=English\nTranslated=Chinese\n");
    GiveToOrdinaryUser(folder);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(folder.Dir().c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chmod(folder.Dir().c_str(), 0555), 0);
    const ino_t tableInode = StatOf(folder.Path("Parlivo.XML")).st_ino;
    const Outcome outcome = RunWithin(EditorIn(folder, {}, true), "the installed editor");
    ::chmod(folder.Dir().c_str(), 0755);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
    EXPECT_EQ(folder.Read("Parlivo.INI"), kSettings);
    EXPECT_TRUE(folder.Read("Parlivo.XML") == SavedTable());
    EXPECT_EQ(StatOf(folder.Path("Parlivo.XML")).st_ino, tableInode);
  }
}

// "Save" into a language folder whose files are links into a checkout, one of them
// write-protected: the linked file gets the texts and stays linked, the protected one
// is refused as a plain write would refuse it, and the files after it are not written.
TEST(PlatformFaults, SaveWritesThroughLinkedResourceFilesAndRefusesAProtectedOne) {
  ScratchFolder folder("export_links");
  folder.Write("checkout/German/vltrc0.XML", "previous 0");
  folder.Write("German/vltrc1.XML", "previous 1");
  fs::create_symlink("../checkout/German/vltrc0.XML", folder.Path("German/vltrc0.XML"));
  GiveToOrdinaryUser(folder);
  ASSERT_EQ(::chmod(folder.Path("German/vltrc1.XML").c_str(), 0444), 0);
  Launch exporter;
  exporter.arguments = AsOrdinaryUser();
  for (const std::string& argument : {std::string(TABLE_SAVER_PATH), folder.Path(""), std::string("10"), std::string("t"),
                                      std::string("export"), std::string("German")}) {
    exporter.arguments.push_back(argument);
  }
  const Outcome outcome = RunWithin(exporter, "the export");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.standardError,
            "EFCreateError: Cannot create file \"" + folder.Path("German/vltrc1.XML") + "\". Permission denied\n");
  EXPECT_TRUE(fs::is_symlink(folder.Path("German/vltrc0.XML")));
  EXPECT_NE(folder.Read("checkout/German/vltrc0.XML").find("<Resources CodePage="), std::string::npos);
  EXPECT_EQ(folder.Read("German/vltrc1.XML"), "previous 1");
  EXPECT_FALSE(folder.Exists("German/vltrc2.XML"));
}

TEST(PlatformFaults, TerminationSignalsCloseTheRealEditorAsItsWindowCloseDoes) {
  for (int signal : {SIGTERM, SIGHUP}) {
    ScratchFolder folder("signal");
    faults::MakeProgramFolder(folder, PARLIVO_PATH);
    Child parlivo(EditorIn(folder));
    // The lock is taken once the signals are watched, before the window is built.
    ASSERT_TRUE(WaitForFile(folder, ".Parlivo.XML.lock"));
    parlivo.Kill(signal);
    const Outcome outcome = EndWithin(parlivo, "the signalled editor");
    EXPECT_EQ(outcome.exitCode, 0) << signal << ": " << outcome.standardError;
    EXPECT_TRUE(folder.Read("Parlivo.XML") == SavedTable()) << signal;
    EXPECT_EQ(folder.Read("Parlivo.INI"), kSettings) << signal;
    EXPECT_FALSE(folder.Exists(".Parlivo.XML.lock")) << signal;
  }
  // A box waiting for its OK ends with its event loop; the start's failure stands.
  ScratchFolder folder("signal_box");
  faults::MakeProgramFolder(folder, PARLIVO_PATH);
  folder.Write("Parlivo.XML", "not a table");
  const auto before = folder.Snapshot();
  Child parlivo(EditorIn(folder));
  ASSERT_TRUE(WaitForFile(folder, ".Parlivo.XML.lock"));
  parlivo.Kill(SIGTERM);
  const Outcome outcome = EndWithin(parlivo, "the editor showing a box");
  EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
  EXPECT_EQ(folder.Snapshot(), before);
}

TEST(PlatformFaults, ASecondEditorOnTheFolderSaysSoAndTouchesNothing) {
  ScratchFolder folder("two_editors");
  faults::MakeProgramFolder(folder, PARLIVO_PATH);
  folder.Write("Parlivo.XML", SavedTable());
  folder.Write("Parlivo.INI", kSettings);
  Child first(EditorIn(folder));
  ASSERT_TRUE(WaitForFile(folder, ".Parlivo.XML.lock"));
  ASSERT_TRUE(WaitForFile(folder, "Parlivo.XML.sync"));  // the first one's start is done
  const auto before = folder.Snapshot();

  // The second as the same program path (the session program, which prints its box).
  Launch second = EditorIn(folder);
  second.executable = PARLIVO_SESSION_PATH;
  Outcome refused = RunWithin(second, "the second editor");
  EXPECT_EQ(refused.exitCode, 1) << refused.standardError;
  EXPECT_TRUE(refused.standardError.ends_with("Parlivo\nAnother Parlivo is already working on the files in \"" +
                                              folder.Dir().string() +
                                              "/\".\n\nClose it first. This one ends without reading or changing anything.\n"))
      << refused.standardError;
  EXPECT_EQ(folder.Snapshot(), before);

  // The kernel lets go of the lock of a killed editor: the next one starts.
  first.Kill(SIGKILL);
  EndWithin(first, "the killed editor");
  Outcome after = RunWithin(second, "the editor after the kill");
  EXPECT_EQ(after.exitCode, 0) << after.standardError;
  EXPECT_FALSE(folder.Exists(".Parlivo.XML.lock"));
}

// The display goes away (the X server ends) while the editor runs: Qt ends the
// process, and the close's saving runs before it does.
TEST(PlatformFaults, ALostDisplaySavesTheTableBeforeTheEditorEnds) {
  ScratchFolder folder("display");
  faults::MakeProgramFolder(folder, PARLIVO_PATH);
  Launch server;
  server.arguments = {"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"};
  ASSERT_TRUE(fs::exists(server.arguments[0])) << "Xvfb is missing (scripts/setup installs it)";
  Child xvfb(server);
  std::string display;
  // Xvfb writes its display number once it accepts clients.
  ASSERT_TRUE(faults::WaitFor(
      [&] {
        display = xvfb.OutputSoFar();
        return display.find('\n') != std::string::npos;
      },
      60000));
  display = ":" + display.substr(0, display.find('\n'));
  // Qt's end by exit() leaves its allocations; they are not ours to free.
  Child parlivo(EditorIn(folder, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0"}));
  ASSERT_TRUE(WaitForFile(folder, ".Parlivo.XML.lock"));  // connected to the display by then
  xvfb.Kill(SIGTERM);
  EndWithin(xvfb, "Xvfb");
  const Outcome outcome = EndWithin(parlivo, "the editor without its display");
  EXPECT_EQ(outcome.exitCode, 1) << outcome.standardError;
  EXPECT_NE(outcome.standardError.find("X11 connection broke"), std::string::npos) << outcome.standardError;
  EXPECT_TRUE(folder.Read("Parlivo.XML") == SavedTable());
  EXPECT_EQ(folder.Read("Parlivo.INI"), kSettings);
}

}  // namespace
