// Kestrix through the real binary: arguments, output paths, exit codes and the boxes
// it writes to standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunProgram;

class KestrixProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // folders.
    dir_ = fs::path(::testing::TempDir()) / ("kestrix_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Parent folders are made on the way, so a name such as "my files/v1.2/res" can be written
  // directly. The temporary stream closes at the end of its statement, so the bytes are in the
  // file before the program starts.
  void Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // RunProgram takes argv whole, so the program's path goes in front. Running in dir_ makes
  // relative names in the arguments resolve there.
  testing_support::ProgramRun Kestrix(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), KESTRIX_PATH);
    return RunProgram(arguments, dir_.string());
  }
  // The search starts from the break before "unit", so another line must come first. In "x\r\nunit
  // in;\r\n" the break is at 1, the text starts at 3 and the next break is at 11, which leaves the
  // 8 characters "unit in;".
  static std::string UnitLine(const std::string& unit) {
    std::size_t at = unit.find("\r\nunit ");
    return unit.substr(at + 2, unit.find("\r\n", at + 2) - at - 2);
  }

  fs::path dir_;
  // The root element is never closed, so these tests also rely on the input being taken line by
  // line and not as a complete document.
  const std::string resource_ = "<Resources CodePage=\"1252\">\r\n  <StrRes Name=\"a\" Text=\"b\"/>\r\n";
};

TEST_F(KestrixProgramTest, OneArgumentWritesThePasFileBesideTheInput) {
  Write("English/vltrcClass.XML", resource_);
  auto run = Kestrix({"English/vltrcClass.XML"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardError, "");
  std::string unit = Read(Path("English/vltrcClass.Pas"));
  EXPECT_EQ(UnitLine(unit), "unit vltrcClass;");
  // An input line becomes one quoted Pascal literal joined by a plus sign, and double quotes pass
  // through unchanged.
  EXPECT_NE(unit.find("'  <StrRes Name=\"a\" Text=\"b\"/>'+\r\n"), std::string::npos);
  EXPECT_TRUE(unit.ends_with("end.\r\n"));
}

TEST_F(KestrixProgramTest, TwoArgumentsNameTheOutputAndTheUnitFollowsTheInput) {
  Write("in.xml", resource_);
  fs::create_directories(dir_ / "elsewhere");
  auto run = Kestrix({"in.xml", Path("elsewhere/other.pas")});
  EXPECT_EQ(run.exitCode, 0);
  // The unit is named after in.xml even though the file is called other.pas.
  EXPECT_EQ(UnitLine(Read(Path("elsewhere/other.pas"))), "unit in;");
  EXPECT_FALSE(fs::exists(Path("in.Pas")));
}

// The dot in v1.2 belongs to a folder. The file itself has no extension, so .Pas is appended and
// nothing is cut off.
TEST_F(KestrixProgramTest, PathsWithBlanksAndDottedFolders) {
  Write("my files/v1.2/res", resource_);
  auto run = Kestrix({"my files/v1.2/res"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(UnitLine(Read(Path("my files/v1.2/res.Pas"))), "unit res;");
}

// The default output path equals the input path here, so opening the output before the input has
// been read would empty it and lose the line looked for below.
TEST_F(KestrixProgramTest, InputNamedPasIsReadWholeThenReplaced) {
  Write("same.Pas", resource_);
  auto run = Kestrix({"same.Pas"});
  EXPECT_EQ(run.exitCode, 0);
  std::string unit = Read(Path("same.Pas"));
  EXPECT_EQ(UnitLine(unit), "unit same;");
  EXPECT_NE(unit.find("'  <StrRes Name=\"a\" Text=\"b\"/>'+"), std::string::npos);
}

TEST_F(KestrixProgramTest, WrongArgumentCountsShowTheUsageAndTouchNothing) {
  Write("a.xml", resource_);
  // No argument, three arguments, and an empty first argument, which ends the counting before
  // a.xml is reached. All three are answered with the usage text and exit code 0.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"a.xml", "b.pas", "c"}, {"", "a.xml"}}) {
    auto run = Kestrix(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardError, "Kestrix xmlfile [pasfile]\n");
  }
  // Only a.xml may be in the folder, so no output file was started.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(KestrixProgramTest, EmptyArgumentEndsTheCounting) {
  Write("a.xml", resource_);
  // Counting stops at the empty second argument, which leaves the one-argument form and its
  // default output name.
  auto run = Kestrix({"a.xml", "", "ignored.pas"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(Path("a.Pas")));
}

TEST_F(KestrixProgramTest, FailuresShowTheApplicationErrorBoxAndExitWithOne) {
  Write("a.xml", resource_);
  Write("keep.pas", "previous");
  struct Case {
    std::vector<std::string> arguments;
    std::string kind;
    std::string message;
  };
  // The cases fail at different stages: opening the input, creating the output, and writing to it.
  // /dev/full opens normally and then refuses the data, so it reaches the write error.
  const std::vector<Case> cases = {
      {{"missing.xml"}, "EFOpenError", "Cannot open file \"" + Path("missing.xml") + "\". No such file or directory."},
      {{"."}, "EFOpenError", "Cannot open file \"" + dir_.string() + "\". Is a directory."},
      {{"missing.xml", "keep.pas"}, "EFOpenError",
       "Cannot open file \"" + Path("missing.xml") + "\". No such file or directory."},
      {{"a.xml", "no/such/folder.pas"}, "EFCreateError",
       "Cannot create file \"" + Path("no/such/folder.pas") + "\". No such file or directory."},
      {{"a.xml", "/dev/full"}, "EWriteError", "Stream write error."},
  };
  for (const Case& c : cases) {
    auto run = Kestrix(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    // The message is captured and compared as plain text, because the dots in paths would act as
    // wildcards inside the pattern.
    std::regex box("Application Error\nException " + c.kind + " in module Kestrix at [0-9A-F]{8}\\.\n(.*)\n");
    std::smatch match;
    // The whole of standard error must match, so nothing else may be printed. The match refers
    // into run.standardError, which has to outlive it.
    ASSERT_TRUE(std::regex_match(run.standardError, match, box)) << run.standardError;
    EXPECT_EQ(match[1].str(), c.message);
  }
  EXPECT_EQ(Read(Path("keep.pas")), "previous");  // an unreadable input leaves the output alone
  EXPECT_FALSE(fs::exists(Path("missing.Pas")));
}

TEST_F(KestrixProgramTest, BadLinesAreWarnedAboutWithTheirNumbers) {
  Write("bad.xml", "<Resources>\r\n\xC3\r\nok\r\n");
  auto run = Kestrix({"bad.xml"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardError, "Kestrix: bad.xml: line 2 is not well-formed UTF-8; it is written as an empty string\n");
  EXPECT_NE(Read(Path("bad.Pas")).find("\r\n''+\r\n'ok'+\r\n"), std::string::npos);
}

}  // namespace
