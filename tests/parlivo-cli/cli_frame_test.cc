// The frame of parlivo-cli through the real binary: help, usage faults, --dir, and
// file failures, each with its exit status and message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli_test_support.h"

namespace cli_testing {
namespace {


// The expected rows begin with a line break and two spaces, so a command name that merely turns up
// in the usage line does not satisfy the test. Standard error must stay empty: help that was asked
// for is a result, not a fault.
TEST(CliFrame, HelpListsTheCommandsAndExitsWithZero) {
  LanguageFolders folders;
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
    const auto run = folders.Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments[0];
    EXPECT_PRED2(Holds, run.standardOutput, "usage: parlivo-cli");
    EXPECT_PRED2(Holds, run.standardOutput, "\n  check ");
    EXPECT_PRED2(Holds, run.standardOutput, "\n  stats ");
    EXPECT_EQ(run.standardError, "");
  }
}

TEST(CliFrame, EachCommandHasItsOwnHelp) {
  LanguageFolders folders;
  // Help wins over the other checks. "check English -h" lacks a language and "--dir nowhere" names
  // a folder this test never makes, yet both exit with 0.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"check", "--help"}, {"help", "check"}, {"check", "English", "-h"}, {"--dir", "nowhere", "check", "--help"}}) {
    const auto run = folders.Run(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_PRED2(Holds, run.standardOutput, "usage: parlivo-cli check [--dir DIR]");
    EXPECT_PRED2(Holds, run.standardOutput, "--dir DIR");
  }
}

// Each case pins the exact first line of standard error; the usage text may follow it. The prefix
// tells how far parsing came: "parlivo-cli:" before a command is known, "parlivo-cli check:" once
// it is.
TEST(CliFrame, UsageFaultsExitWithTwoAndSayWhat) {
  LanguageFolders folders;
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "parlivo-cli: no command given"},
      {{"translate"}, "parlivo-cli: 'translate' is not a command"},
      {{"--verbose", "check"}, "parlivo-cli: unknown option '--verbose'"},
      {{"help", "translate"}, "parlivo-cli: 'translate' is not a command"},
      {{"check"}, "parlivo-cli check: too few arguments"},
      {{"check", "English"}, "parlivo-cli check: too few arguments"},
      {{"check", "English", "Chinese", "German"}, "parlivo-cli check: unexpected argument 'German'"},
      {{"check", "-x", "English", "Chinese"}, "parlivo-cli check: unknown option '-x'"},
      {{"check", "--dir"}, "parlivo-cli check: option '--dir' needs a value"},
      {{"check", "--dir=", "English", "Chinese"}, "parlivo-cli check: option '--dir' needs a folder, not an empty text"},
      {{"check", "--dir", "missing", "English", "Chinese"},
       "parlivo-cli check: cannot use --dir 'missing': No such file or directory"},
      {{"check", "--dir", "English/vltrcClass.XML", "English", "Chinese"},
       "parlivo-cli check: cannot use --dir 'English/vltrcClass.XML': not a folder"},
  };
  for (const auto& c : cases) {
    const auto run = folders.Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    const auto lines = Lines(run.standardError);
    // Stops the test here when nothing was printed, since lines[0] on an empty list would be
    // undefined behaviour.
    ASSERT_FALSE(lines.empty()) << c.message;
    EXPECT_EQ(lines[0], c.message);
    EXPECT_PRED2(Holds, run.standardError, "usage: parlivo-cli");
    EXPECT_EQ(run.standardOutput, "");
  }
}

TEST(CliFrame, DirMayStandBeforeOrAfterTheCommand) {
  LanguageFolders folders;
  // The renames below need the folder "work" to exist, because rename makes no parent folders.
  folders.Write("work/.keep", "");
  std::filesystem::rename(folders.Dir() / "English", folders.Dir() / "work" / "English");
  std::filesystem::rename(folders.Dir() / "Chinese", folders.Dir() / "work" / "Chinese");
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--dir", "work", "stats", "English", "Chinese"},
                                                                     {"stats", "--dir=work", "English", "Chinese"},
                                                                     {"stats", "English", "Chinese", "--dir", "work/"}}) {
    const auto run = folders.Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
  }
  // The language folders are gone from the top folder, so the same command without --dir must
  // fail. This shows that the runs above found them through --dir.
  EXPECT_EQ(folders.Run({"stats", "English", "Chinese"}).exitCode, 2);
}

TEST(CliFrame, FileFailuresExitWithTwoNamingTheFile) {
  LanguageFolders folders;
  // The languages present here are English and Chinese, so German fails at its first resource
  // file, and the message gives the full path.
  auto run = folders.Run({"check", "English", "German"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(Lines(run.standardError).at(0), "parlivo-cli check: Cannot open file \"" +
                                                  folders.Path("German/vltrcClass.XML") +
                                                  "\". No such file or directory");
  // ".." does exist as a folder, so this refusal comes from a check of the name, not from a failed
  // open.
  run = folders.Run({"check", "English", ".."});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_PRED2(Holds, run.standardError, "\"..\" is not the name of a language folder");
}

// A plain open of a FIFO for reading blocks until a writer comes, and /dev/zero never reaches an
// end. A run that tried to read either would hang instead of returning an exit status.
TEST(CliFrame, AResourceFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  LanguageFolders folders;
  const std::string fifo = folders.Path("Chinese/vltrcDesgn.XML");
  // mkfifo fails with EEXIST on a path that is taken, so the sample file has to go first. The same
  // holds for the symbolic link below.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = folders.Path("English/vltrcInsp.XML");
  std::filesystem::remove(device);
  std::filesystem::create_symlink("/dev/zero", device);
  // English is named as both languages first, then together with Chinese, which holds the FIFO.
  // Both runs must report the English file, so the first language's fault is the one on the first
  // line.
  for (const char* language : {"English", "Chinese"}) {
    const auto run = folders.Run({"stats", "English", language});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.standardError).at(0),
              "parlivo-cli stats: Cannot open file \"" + folders.Path("English/vltrcInsp.XML") + "\". Not a regular file");
  }
  // The link is removed before the copy, since copy refuses an existing target by default. With
  // English whole again, the run gets as far as the FIFO in Chinese.
  std::filesystem::remove(device);
  std::filesystem::copy(SamplesDir() / "English" / "vltrcInsp.XML", device);
  const auto run = folders.Run({"check", "English", "Chinese"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(Lines(run.standardError).at(0), "parlivo-cli check: Cannot open file \"" + fifo + "\". Not a regular file");
}

}  // namespace
}  // namespace cli_testing
