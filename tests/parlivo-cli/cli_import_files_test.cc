// What parlivo-cli import does to the files on the disk, through the real binary:
// nothing while an editor works on the folder, and the new texts under every name
// of a file with more than one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cli_test_support.h"

namespace cli_testing {
namespace {

namespace fs = std::filesystem;

const std::string kPo =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: de\\n\"\n\n"
    "msgctxt \"vltrcClass/clsBand\"\nmsgid \"Band\"\nmsgstr \"Bandage\"\n";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under the folder by its relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const LanguageFolders& folders) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folders.Dir())) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folders.Dir()).string()] = Contents(entry.path());
  }
  return files;
}

// An editor's lock as the editor holds it: flock on its lock file.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

TEST(CliImportFiles, WhileAnEditorWorksOnTheFolderNothingIsWritten) {
  const struct {
    const char* lockFile;
    std::vector<std::string> dirOption;  // the folder given with --dir, or none
  } editors[] = {
      {".Parlivo.XML.lock", {}},
      {".Parlivo.XML.lock", {"--dir", "work"}},
      {".Editor.XML.lock", {}},  // an editor started under another name
  };
  for (const auto& editor : editors) {
    SCOPED_TRACE(editor.lockFile);
    LanguageFolders folders({});
    const std::string dir = editor.dirOption.empty() ? "" : editor.dirOption[1] + "/";
    fs::create_directories(folders.Path(dir + "."));
    for (const char* language : {"English", "German"}) {
      fs::copy(SamplesDir() / language, folders.Dir() / dir / language, fs::copy_options::recursive);
    }
    folders.Write("de.po", kPo);
    auto import = [&](std::vector<std::string> options) {
      std::vector<std::string> arguments = editor.dirOption;
      arguments.push_back("import");
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.insert(arguments.end(), {"German", "de.po"});
      return folders.Run(arguments);
    };
    {
      HeldLock lock(folders.Path(dir + editor.lockFile));
      const auto before = Snapshot(folders);
      auto run = import({});
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.standardError, "parlivo-cli import: an editor is working on the language folders in \"" +
                                       (editor.dirOption.empty() ? folders.Dir() : folders.Dir() / "work").string() +
                                       "\": close it first (nothing was written)\n");
      EXPECT_EQ(run.standardOutput, "");
      EXPECT_EQ(Snapshot(folders), before);
      // What writes nothing goes on: a dry run, the checks, an export.
      run = import({"--dry-run"});
      EXPECT_EQ(run.exitCode, 0) << run.standardError;
      EXPECT_PRED2(Holds, run.standardOutput, "German: 1 strings changed");
      std::vector<std::string> check = editor.dirOption;
      check.insert(check.end(), {"check", "English", "German"});
      EXPECT_EQ(folders.Run(check).exitCode, 0);
      EXPECT_EQ(Snapshot(folders), before);
    }
    // Released (the lock file stays behind, as a killed editor leaves it).
    const auto run = import({});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_PRED2(Holds, run.standardOutput, "German: 1 strings changed");
    EXPECT_PRED2(Holds, Contents(folders.Path(dir + "German/vltrcClass.XML")), "Text=\"Bandage\"");
  }
}

// A folder the user may not write in has no room for a lock file: an editor there
// locks the table file itself, and the import finds that lock.
TEST(CliImportFiles, WithoutRoomForALockFileTheTableFilesLockCounts) {
  LanguageFolders folders({"English", "German"});
  folders.Write("Parlivo.XML", "<table/>");
  folders.Write("de.po", kPo);
  // Root writes where nobody else may: under root the import runs as nobody.
  std::vector<std::string> argv;
  if (::geteuid() == 0) {
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    for (const auto& entry : fs::recursive_directory_iterator(folders.Dir())) {
      ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
  }
  argv.insert(argv.end(), {PARLIVO_CLI_PATH, "import", "German", "de.po"});
  ASSERT_EQ(::chmod(folders.Dir().c_str(), 0555), 0);
  testing_support::ProgramRun run;
  {
    HeldLock lock(folders.Path("Parlivo.XML"));
    run = testing_support::RunProgram(argv, folders.Dir().string());
  }
  EXPECT_EQ(run.exitCode, 2) << run.standardOutput;
  EXPECT_PRED2(Holds, run.standardError, "an editor is working on the language folders in");
  EXPECT_EQ(Contents(folders.Path("German/vltrcClass.XML")), Contents(SamplesDir() / "German/vltrcClass.XML"));
  run = testing_support::RunProgram(argv, folders.Dir().string());
  ::chmod(folders.Dir().c_str(), 0755);
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_PRED2(Holds, Contents(folders.Path("German/vltrcClass.XML")), "Text=\"Bandage\"");
}

TEST(CliImportFiles, AResourceFileWithASecondNameKeepsIt) {
  LanguageFolders folders({"English", "German"});
  fs::create_hard_link(folders.Path("German/vltrcClass.XML"), folders.Path("checkout.XML"));
  folders.Write("de.po", kPo);
  const auto run = folders.Run({"import", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_PRED2(Holds, Contents(folders.Path("checkout.XML")), "Text=\"Bandage\"");
  EXPECT_EQ(Contents(folders.Path("checkout.XML")), Contents(folders.Path("German/vltrcClass.XML")));
  EXPECT_EQ(fs::hard_link_count(folders.Path("checkout.XML")), 2u);
}

}  // namespace
}  // namespace cli_testing
