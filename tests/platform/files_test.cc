/*
 * Checks reading, writing and replacing whole files, mostly through the exact message each failure
 * gives. The tests work in a scratch folder and look at two things after a replacement: the
 * contents of the target and the number of entries beside it, which reveals a forgotten temporary
 * file. Failures are provoked with real means: permissions, special files, /dev/full and a lowered
 * file size limit. The limit applies to the whole process, so it is held in a block that ends
 * before the results are examined.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform_test_support.h"
#include "platform/failures.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using platform_tests::MessageOf;

class FilesTest : public platform_tests::ScratchFolderTest {
 protected:
  FilesTest() : ScratchFolderTest("files_test") {}
  // Reads without ReadWholeFile, so an error there cannot hide one in the writing functions.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The iterator leaves out "." and "..", so 1 means the target stands alone and 2 that a
  // temporary file is beside it.
  std::size_t EntriesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
};

// A file size limit fails writes part-way, for root too, while it lasts.
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with an error instead, so it must be ignored before the limit is
  // lowered.
  explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit small = saved_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without being root.
    small.rlim_cur = bytes;
    // EXPECT rather than ASSERT, because ASSERT returns from the function, which a constructor
    // does not allow.
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // Restored after the limit, so the default action is not back while the small limit still
    // holds.
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  struct rlimit saved_;
  void (*oldHandler_)(int);
};

TEST(AbsolutePath, FoldsDotsByText) {
  // The single dot drops out and ".." takes "b" with it, leaving /a/c. The folders need not exist.
  // Below, a doubled slash becomes one, a trailing slash stays, and ".." at the root stays at the
  // root.
  EXPECT_EQ(AbsolutePath("/a/./b/../c"), "/a/c");
  EXPECT_EQ(AbsolutePath("/a//b/"), "/a/b/");
  EXPECT_EQ(AbsolutePath("/.."), "/");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(AbsolutePath("x.xml"), std::string(cwd) + "/x.xml");
}

TEST(SystemErrorText, DropsTrailingFullStopsAndBlanks) {
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
  for (int errnum : {EACCES, ENOSPC, EISDIR, EROFS}) {
    std::string text = SystemErrorText(errnum);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), ' ');
  }
}

TEST_F(FilesTest, ReadsWhatWasWritten) {
  // The length is given because the text holds a zero byte, at which a plain C string would end
  // after "a".
  std::string bytes("a\0b\r\n\xFF", 6);
  WriteWholeFile(Path("f"), bytes);
  EXPECT_EQ(ReadWholeFile(Path("f")), bytes);
  WriteWholeFile(Path("f"), "short");
  EXPECT_EQ(ReadWholeFile(Path("f")), "short");  // an existing file is emptied first
}

TEST_F(FilesTest, OpenFailuresNameTheAbsolutePathAndTheReason) {
  EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(Path("missing")); }),
            "Cannot open file \"" + Path("missing") + "\". No such file or directory");
  // A folder can be opened for reading on Linux, and only reading from it fails; it must still be
  // reported as a failure to open.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(dir_.string()); }),
            "Cannot open file \"" + dir_.string() + "\". Is a directory");
  EXPECT_FALSE(FileExists(Path("missing")));
  EXPECT_FALSE(FileExists(dir_.string()));
}

TEST_F(FilesTest, CreateFailuresNameTheAbsolutePathAndTheReason) {
  EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteWholeFile(Path("no/such/folder"), "x"); }),
            "Cannot create file \"" + Path("no/such/folder") + "\". No such file or directory");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { ReplaceFileAtomically(Path("no/f"), "x"); }),
            "Cannot create file \"" + Path("no/f") + "\". No such file or directory");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { ReplaceFileAtomically(dir_.string(), "x"); }),
            "Cannot create file \"" + dir_.string() + "\". Is a directory");
}

TEST_F(FilesTest, FullDiskIsAStreamWriteError) {
  // /dev/full opens normally and fails each write for lack of space, so the error is of the
  // writing kind, whose message names no file.
  EXPECT_EQ(MessageOf<EWriteError>([] { WriteWholeFile("/dev/full", "x"); }), "Stream write error");
}

TEST_F(FilesTest, AtomicReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
  WriteWholeFile(Path("t.xml"), "old");
  ::chmod(Path("t.xml").c_str(), 0640);
  // The new contents arrive in a new file, so the mode 0640 has to be carried over from the old
  // one.
  ReplaceFileAtomically(Path("t.xml"), "new contents");
  EXPECT_EQ(Contents(Path("t.xml")), "new contents");
  struct stat info;
  ASSERT_EQ(::stat(Path("t.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesInDir(), 1u);
}

// Neither a temporary file beside it nor a write in place: the file stays whole.
TEST_F(FilesTest, FailedAtomicReplaceLeavesThePreviousFileWhole) {
  WriteWholeFile(Path("t.xml"), "previous");
  ::chmod(Path("t.xml").c_str(), 0444);
  // Without write permission on the folder no temporary file can be made, and mode 0444 rules out
  // writing in place. The rights for others let the ordinary user reach the file when root owns
  // the folder.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  std::string message = platform_tests::AsOrdinaryUser(
      [&] { return MessageOf<EFCreateError>([&] { ReplaceFileAtomically(Path("t.xml"), "new"); }); });
  // Given back before the checks, so that the folder can be listed and later removed.
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(message, "Cannot create file \"" + Path("t.xml") + "\". Permission denied");
  EXPECT_EQ(Contents(Path("t.xml")), "previous");
  EXPECT_EQ(EntriesInDir(), 1u);
}

// A pipe without a writer, a device without an end: refused at once, naming the
// file, whether named directly or through a link.
TEST_F(FilesTest, WhatIsNoRegularFileIsRefusedBeforeAnythingIsRead) {
  // Opening a pipe for reading normally waits for a writer. There is none here, so a reader that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  fs::create_symlink(Path("pipe"), Path("link"));
  struct Case {
    std::string path, kind;
  };
  const std::vector<Case> cases = {
      {Path("pipe"), "a named pipe"},
      {Path("link"), "a named pipe"},
      {"/dev/zero", "a character device"},
      {"/dev/urandom", "a character device"},
  };
  for (const Case& c : cases) {
    const std::string expected = "Cannot open file \"" + c.path + "\". It is not a regular file (" + c.kind + ")";
    // For the link the message names the link, but the kind is that of its target.
    EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadWholeFile(c.path); }), expected);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { InputFile file(c.path); }), expected);
  }
  EXPECT_TRUE(FileExists(Path("pipe")));  // so that callers go on to be refused, not to skip it

  // A caller that takes streams on purpose gets what the writer sends, to its end.
  InputFile devNull("/dev/null", InputKinds::AlsoStreams);
  char byte;
  EXPECT_EQ(devNull.Read(&byte, 1), 0u);
  // A writer is there already (this descriptor), and what it sent is read.
  int writer = ::open(Path("pipe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "sent", 4), 4);
  std::string got;
  {
    InputFile pipe(Path("pipe"), InputKinds::AlsoStreams);
    char buffer[16];
    // Stops once four bytes are there: the writer is still open, so another read would wait for
    // more instead of reporting the end.
    for (std::size_t n; got.size() < 4 && (n = pipe.Read(buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  }
  ::close(writer);
  EXPECT_EQ(got, "sent");
}

TEST_F(FilesTest, WriteFailurePartWayLeavesThePreviousFileWholeAndNoTemporaryFile) {
  WriteWholeFile(Path("t.xml"), "previous");
  std::string message;
  {
    FileSizeLimit limit(4096);
    // 100,000 bytes against a limit of 4,096, so the write breaks off after the temporary file has
    // been started.
    message = MessageOf<EWriteError>([&] { ReplaceFileAtomically(Path("t.xml"), std::string(100000, 'x')); });
  }
  EXPECT_EQ(message, "Stream write error");
  EXPECT_EQ(Contents(Path("t.xml")), "previous");
  EXPECT_EQ(EntriesInDir(), 1u);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Pieces well past the step at which the writer starts the disk on them.
TEST_F(FilesTest, AtomicWriterJoinsItsPiecesAndReplacesOnlyAtCommit) {
  WriteWholeFile(Path("t.xml"), "previous");
  std::string expected;
  {
    AtomicFileWriter writer(Path("t.xml"));
    // Five pieces of 3 MiB, 15 MiB in all, each with its own letter so that a wrong order shows.
    for (int i = 0; i < 5; ++i) {
      std::string piece(3 << 20, static_cast<char>('a' + i));
      writer.Write(piece);
      expected += piece;
    }
    // An empty piece is allowed and adds nothing to the result.
    writer.Write("");
    // Before Commit the target still has its old contents; the new ones are in the temporary file.
    EXPECT_EQ(Contents(Path("t.xml")), "previous");
    EXPECT_EQ(EntriesInDir(), 2u);  // the temporary file beside it
    writer.Commit();
  }
  EXPECT_TRUE(Contents(Path("t.xml")) == expected);
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(FilesTest, AnUncommittedOrFailedAtomicWriterLeavesThePreviousFileAlone) {
  WriteWholeFile(Path("t.xml"), "previous");
  {
    AtomicFileWriter writer(Path("t.xml"));
    writer.Write("abandoned");
  }
  EXPECT_EQ(Contents(Path("t.xml")), "previous");
  EXPECT_EQ(EntriesInDir(), 1u);

  std::string first, again, commit;
  {
    FileSizeLimit limit(4096);
    AtomicFileWriter writer(Path("t.xml"));
    // These four bytes stay under the limit, so the failure comes in the middle of the file and
    // not at its start.
    writer.Write("fits");
    first = MessageOf<EWriteError>([&] { writer.Write(std::string(10000, 'x')); });
    // After one failed write the writer refuses further ones, and Commit too. Otherwise a caller
    // that missed the first error could replace the file with one that has a gap.
    again = MessageOf<EWriteError>([&] { writer.Write("more"); });
    commit = MessageOf<EWriteError>([&] { writer.Commit(); });
  }
  EXPECT_EQ(first, "Stream write error");
  EXPECT_EQ(again, "Stream write error");
  EXPECT_EQ(commit, "Stream write error");
  EXPECT_EQ(Contents(Path("t.xml")), "previous");
  EXPECT_EQ(EntriesInDir(), 1u);
}

}  // namespace
}  // namespace platform
