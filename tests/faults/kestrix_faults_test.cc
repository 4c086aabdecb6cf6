// Kestrix through the real binary when the disk, the folders or the input go wrong:
// every failure ends with the "Application Error" box on standard error and exit
// code 1, an input that cannot be read leaves the previous output as it was, and bad
// bytes in the input are no failure at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

using faults::Outcome;
using namespace std::string_literals;

const std::string kResource =
    "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n"
    "  <StrRes Name=\"clsPageHeader\" Text=\"Page header\"/>\r\n</Resources>\r\n";

class KestrixFaults : public ::testing::Test {
 protected:
  Outcome Kestrix(std::vector<std::string> arguments, faults::Launch launch = {}) const {
    arguments.insert(arguments.begin(), KESTRIX_PATH);
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.workingDir = folder_.Dir().string();
    launch.environment.push_back("LANG=C.UTF-8");
    return faults::Run(launch);
  }

  // Under root, Kestrix as nobody, so that file modes hold.
  static faults::Launch AsNobody() {
    faults::Launch launch;
    launch.arguments = faults::AsOrdinaryUser();
    return launch;
  }

  // The message of the box, checked for its frame: title, kind, module, address.
  static std::string BoxMessage(const Outcome& outcome, const std::string& kind) {
    std::regex box("Application Error\nException " + kind + " in module Kestrix at [0-9A-F]{8}\\.\n(.*)\n");
    std::smatch match;
    if (!std::regex_match(outcome.standardError, match, box)) return "no box: " + outcome.standardError;
    return match[1].str();
  }

  faults::ScratchFolder folder_{"kestrix"};
};

// The texts of a unit's string lines, each line checked to be literals joined by "+"
// or by #13 / #10; a line that is not is named in `fault`.
std::vector<std::string> UnitTexts(std::string_view unit, std::string& fault) {
  std::vector<std::string> texts;
  std::size_t start = unit.find("const resXML =\r\n");
  const std::size_t end = unit.rfind("'';\r\n\r\ninitialization\r\n");
  if (start == std::string_view::npos || end == std::string_view::npos) {
    fault = "no string lines";
    return texts;
  }
  start += 16;
  while (start < end && fault.empty()) {
    const std::size_t lineEnd = unit.find("\r\n", start);
    const std::string_view line = unit.substr(start, lineEnd - start);
    start = lineEnd + 2;
    if (line.size() < 3 || line.front() != '\'' || !line.ends_with("'+") ||
        line.find_first_of("\r\n") != std::string_view::npos) {
      fault = std::string(line.substr(0, 80));
      break;
    }
    std::string text;
    std::size_t i = 1;
    const std::size_t last = line.size() - 2;  // the closing apostrophe
    while (i < last) {
      const std::size_t quote = line.find('\'', i);
      text.append(line.substr(i, quote - i));
      i = quote;
      if (i >= last) break;
      if (line.compare(i, 2, "''") == 0) {
        text += '\'';
        i += 2;
      } else if (line.compare(i, 3, "'+'") == 0) {
        i += 3;
      } else if (line.compare(i, 5, "'#10'") == 0 || line.compare(i, 5, "'#13'") == 0) {
        text += line[i + 3] == '0' ? '\n' : '\r';
        i += 5;
      } else {
        fault = std::string(line.substr(0, 80));
        break;
      }
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST_F(KestrixFaults, OutputThatCannotBeWrittenIsReportedAndTheInputStaysAsItWas) {
  folder_.Write("in.xml", kResource);
  folder_.Write("plain", "a regular file");
  folder_.Write("out/keep.txt", "beside the output");
  struct Case {
    const char* name;
    std::string output;
    std::string kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"DiskFull", "/dev/full", "EWriteError", "Stream write error."},
      {"FolderIsAFile", "plain/in.Pas", "EFCreateError",
       "Cannot create file \"" + folder_.Path("plain/in.Pas") + "\". Not a directory."},
      {"MissingFolder", "gone/in.Pas", "EFCreateError",
       "Cannot create file \"" + folder_.Path("gone/in.Pas") + "\". No such file or directory."},
      {"OutputIsAFolder", "out", "EFCreateError", "Cannot create file \"" + folder_.Path("out") + "\". Is a directory."},
  };
  const auto before = folder_.Snapshot();
  for (const Case& c : cases) {
    const Outcome outcome = Kestrix({"in.xml", c.output});
    EXPECT_EQ(outcome.exitCode, 1) << c.name;
    EXPECT_EQ(BoxMessage(outcome, c.kind), c.message) << c.name;
    EXPECT_EQ(folder_.Snapshot(), before) << c.name;  // nothing written, nothing lost
  }
}

TEST_F(KestrixFaults, ReadOnlyFolderRefusesTheOutput) {
  folder_.Write("locked/in.xml", kResource);
  folder_.Write("locked/in.Pas", "previous unit");
  faults::GiveToOrdinaryUser(folder_);
  ::chmod(folder_.Path("locked/in.Pas").c_str(), 0444);
  ::chmod(folder_.Path("locked").c_str(), 0555);
  const Outcome outcome = Kestrix({"locked/in.xml"}, AsNobody());
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(BoxMessage(outcome, "EFCreateError"),
            "Cannot create file \"" + folder_.Path("locked/in.Pas") + "\". Permission denied.");
  EXPECT_EQ(folder_.Read("locked/in.Pas"), "previous unit");
}

// A file size limit with SIGXFSZ ignored fails the write part-way, as a disk that
// fills up during it does: the box says so, and since the unit goes to a temporary
// file that only replaces the output once it is whole, the previous output stays as
// it was, a new one is not created, and no temporary file is left behind.
TEST_F(KestrixFaults, DiskFillingUpDuringTheWriteIsAStreamWriteErrorAndLosesNothing) {
  std::string big = "<Resources CodePage=\"1252\">\r\n";
  for (int i = 0; i < 2000; ++i) big += "  <StrRes Name=\"id" + std::to_string(i) + "\" Text=\"text\"/>\r\n";
  folder_.Write("in.xml", big);
  folder_.Write("previous.Pas", "previous unit\r\n");
  const auto before = folder_.Snapshot();

  faults::Launch limited;
  limited.fileSizeLimit = 16384;
  limited.ignoreFileSizeSignal = true;
  for (const std::string output : {"cut.Pas", "previous.Pas"}) {
    const Outcome outcome = Kestrix({"in.xml", output}, limited);
    EXPECT_EQ(outcome.exitCode, 1) << output;
    EXPECT_EQ(BoxMessage(outcome, "EWriteError"), "Stream write error.") << output;
    EXPECT_EQ(folder_.Snapshot(), before) << output;
  }
}

TEST_F(KestrixFaults, InputThatCannotBeReadLeavesThePreviousOutputWhole) {
  folder_.Write("plain", "a regular file");
  folder_.Write("folder.xml/inner", "x");
  folder_.Write("unit.Pas", "previous unit\r\n");
  struct Case {
    const char* name;
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"Missing", "missing.xml",
       "Cannot open file \"" + folder_.Path("missing.xml") + "\". No such file or directory."},
      {"Folder", "folder.xml", "Cannot open file \"" + folder_.Path("folder.xml") + "\". Is a directory."},
      {"ThroughAFile", "plain/in.xml", "Cannot open file \"" + folder_.Path("plain/in.xml") + "\". Not a directory."},
  };
  const auto before = folder_.Snapshot();
  for (const Case& c : cases) {
    const Outcome outcome = Kestrix({c.input, "unit.Pas"});
    EXPECT_EQ(outcome.exitCode, 1) << c.name;
    EXPECT_EQ(BoxMessage(outcome, "EFOpenError"), c.message) << c.name;
    EXPECT_EQ(folder_.Snapshot(), before) << c.name;
  }
}

// An output reached through a symbolic link (a unit linked into a source tree) is
// replaced where it lies, and the link stays.
TEST_F(KestrixFaults, LinkedOutputStaysALink) {
  folder_.Write("in.xml", kResource);
  folder_.Write("sources/vltrcClass.Pas", "previous unit\r\n");
  folder_.Write("build/keep.txt", "x");
  ASSERT_EQ(::symlink("../sources/vltrcClass.Pas", folder_.Path("build/vltrcClass.Pas").c_str()), 0);
  const Outcome outcome = Kestrix({"in.xml", "build/vltrcClass.Pas"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  struct stat info {};
  ASSERT_EQ(::lstat(folder_.Path("build/vltrcClass.Pas").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_TRUE(folder_.Read("sources/vltrcClass.Pas").starts_with("{****"));
  EXPECT_EQ(folder_.Snapshot().size(), 3u);  // in.xml, the unit, keep.txt: no temporary file left
}

// A write-protected output is refused as writing it in place would refuse it, not
// replaced behind the user's back by the rename.
TEST_F(KestrixFaults, WriteProtectedOutputIsRefused) {
  folder_.Write("in.xml", kResource);
  folder_.Write("locked.Pas", "previous unit\r\n");
  faults::GiveToOrdinaryUser(folder_);
  ::chmod(folder_.Path("locked.Pas").c_str(), 0444);
  const Outcome refused = Kestrix({"in.xml", "locked.Pas"}, AsNobody());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(BoxMessage(refused, "EFCreateError"),
            "Cannot create file \"" + folder_.Path("locked.Pas") + "\". Permission denied.");
  EXPECT_EQ(folder_.Read("locked.Pas"), "previous unit\r\n");
}

// A device or a named pipe as the input would be read without end (/dev/zero,
// /dev/urandom) or block the run until some writer comes: each is refused at once,
// naming the file, and nothing is written.
TEST_F(KestrixFaults, InputThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(folder_.Path("pipe.xml").c_str(), 0644), 0);
  folder_.Write("unit.Pas", "previous unit\r\n");
  ASSERT_EQ(::symlink("/dev/urandom", folder_.Path("linked.xml").c_str()), 0);
  struct Case {
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/dev/zero", "Cannot open file \"/dev/zero\". It is not a regular file (a character device)."},
      {"/dev/urandom", "Cannot open file \"/dev/urandom\". It is not a regular file (a character device)."},
      {"linked.xml", "Cannot open file \"" + folder_.Path("linked.xml") +
                         "\". It is not a regular file (a character device)."},
      {"pipe.xml", "Cannot open file \"" + folder_.Path("pipe.xml") + "\". It is not a regular file (a named pipe)."},
  };
  const auto before = folder_.Snapshot();
  for (const Case& c : cases) {
    faults::Launch launch;
    launch.arguments = {KESTRIX_PATH, c.input, "unit.Pas"};
    launch.workingDir = folder_.Dir().string();
    faults::Child child(launch);
    if (!faults::WaitFor([&] { return child.Ended(); }, 10000)) {
      child.Kill(SIGKILL);
      ADD_FAILURE() << c.input << ": Kestrix still runs after 10 s";
    }
    const Outcome outcome = child.Wait();
    EXPECT_EQ(outcome.exitCode, 1) << c.input;
    EXPECT_EQ(BoxMessage(outcome, "EFOpenError"), c.message) << c.input;
    EXPECT_EQ(folder_.Snapshot(), before) << c.input;
  }
}

// A resource file followed by a gigabyte of NUL bytes (as a crash can leave a file,
// here a sparse one): the first byte 0 ends the text, so Kestrix stops reading
// there and writes the unit of what came before, at once.
TEST_F(KestrixFaults, FilePaddedWithNulBytesStopsAtTheFirstOne) {
  folder_.Write("in.xml", kResource);
  ASSERT_EQ(Kestrix({"in.xml", "plain.Pas"}).exitCode, 0);
  ASSERT_EQ(::truncate(folder_.Path("in.xml").c_str(), off_t{1} << 30), 0);
  faults::Launch launch;
  launch.arguments = {KESTRIX_PATH, "in.xml", "padded.Pas"};
  launch.workingDir = folder_.Dir().string();
  faults::Child child(launch);
  if (!faults::WaitFor([&] { return child.Ended(); }, 10000)) {
    child.Kill(SIGKILL);
    ADD_FAILURE() << "Kestrix still reads after 10 s";
  }
  const Outcome outcome = child.Wait();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_EQ(folder_.Read("padded.Pas"), folder_.Read("plain.Pas"));
}

// An output that is a device or a named pipe cannot be replaced by a file: it is
// written in place, as a shell's redirection would, and stays what it was.
TEST_F(KestrixFaults, OutputThatIsADeviceOrAPipeIsWrittenInPlace) {
  folder_.Write("in.xml", kResource);
  ASSERT_EQ(Kestrix({"in.xml", "file.Pas"}).exitCode, 0);
  const std::string unit = folder_.Read("file.Pas");

  const Outcome toNull = Kestrix({"in.xml", "/dev/null"});
  EXPECT_EQ(toNull.exitCode, 0) << toNull.standardError;
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  const std::string pipe = folder_.Path("unit.fifo");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  faults::Launch launch;
  launch.arguments = {KESTRIX_PATH, "in.xml", "unit.fifo"};
  launch.workingDir = folder_.Dir().string();
  faults::Child child(launch);
  const int reader = ::open(pipe.c_str(), O_RDONLY);  // waits for Kestrix to open it
  ASSERT_GE(reader, 0);
  std::string received;
  char block[4096];
  for (ssize_t got; (got = ::read(reader, block, sizeof block)) > 0;) received.append(block, static_cast<std::size_t>(got));
  ::close(reader);
  const Outcome outcome = child.Wait();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.standardError;
  EXPECT_EQ(received, unit);
  ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Bytes a resource file should never hold are no failure: the unit is written, each
// line that is not well-formed UTF-8 becomes an empty string and is warned about.
TEST_F(KestrixFaults, BadBytesInTheInputStillGiveAWholeUnit) {
  std::string garbage;
  std::uint32_t state = 12345;
  for (int i = 0; i < 256 * 1024; ++i) {
    state = state * 1103515245u + 12345u;
    char byte = static_cast<char>(state >> 23);
    garbage += byte == '\0' ? '\x01' : byte;  // a NUL would end the text; that has its own case
  }
  std::string longLine(10 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < longLine.size(); i += 1000) longLine.replace(i, 5, "'\xC3\xA4'\"");
  std::string manyLines;
  for (int i = 0; i < 1000000; ++i) manyLines += "<s n=\"" + std::to_string(i) + "\"/>\n";
  struct Case {
    const char* name;
    std::string input;
    std::size_t stringLines;         // expected, or 0 when the bytes decide
    std::vector<std::string> texts;  // expected, when given
  };
  const std::vector<Case> cases = {
      {"BinaryGarbage", garbage, 0, {}},
      {"NulBytes", "<Resources>\r\n<StrRes Name=\"a\" Text=\"b\"/>\0<StrRes Name=\"c\"/>\r\nlater\r\n"s, 2,
       {"<Resources>", "<StrRes Name=\"a\" Text=\"b\"/>"}},
      {"TenMegabyteLine", longLine, 1, {longLine}},
      {"MillionLines", manyLines, 1000000, {}},
      {"UnmatchedQuotes", "<StrRes Name=\"a Text='b/>\r\n\"\r\n'''\r\n<StrRes Name=\"x\" Text=\"it's\r\n", 4,
       {"<StrRes Name=\"a Text='b/>", "\"", "'''", "<StrRes Name=\"x\" Text=\"it's"}},
  };
  for (const Case& c : cases) {
    folder_.Write("in.xml", c.input);
    const Outcome outcome = Kestrix({"in.xml"});
    EXPECT_EQ(outcome.exitCode, 0) << c.name;
    EXPECT_EQ(outcome.signal, 0) << c.name;
    // Only warnings, each naming a line.
    std::size_t warnings = 0;
    for (std::size_t at = 0; at < outcome.standardError.size(); ++warnings) {
      const std::size_t end = outcome.standardError.find('\n', at);
      const std::string line = outcome.standardError.substr(at, end - at);
      EXPECT_TRUE(line.starts_with("Kestrix: in.xml: line ") &&
                  line.ends_with(" is not well-formed UTF-8; it is written as an empty string"))
          << c.name << ": " << line.substr(0, 200);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    const std::string unit = folder_.Read("in.Pas");
    EXPECT_TRUE(unit.ends_with("\r\nend.\r\n")) << c.name;
    std::string fault;
    const std::vector<std::string> texts = UnitTexts(unit, fault);
    EXPECT_EQ(fault, "") << c.name;
    if (c.stringLines != 0) {
      EXPECT_EQ(texts.size(), c.stringLines) << c.name;
    }
    if (!c.texts.empty()) {
      EXPECT_EQ(texts, c.texts) << c.name;
    }
    if (c.stringLines == 1000000 && texts.size() == 1000000) {
      EXPECT_EQ(texts.front(), "<s n=\"0\"/>");
      EXPECT_EQ(texts.back(), "<s n=\"999999\"/>");
    }
    EXPECT_EQ(folder_.Read("in.xml"), c.input) << c.name;
  }
}

}  // namespace
