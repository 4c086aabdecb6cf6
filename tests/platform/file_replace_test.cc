// Replacing a file that a link names, that is protected, that lies in a folder the
// user may not write, or that a killed save left temporary files beside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "platform/file_targets.h"
#include "platform/files.h"
#include "platform_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using platform_tests::AsOrdinaryUser;
using platform_tests::MessageOf;

// The tests turn on ownership and permission bits, which root bypasses. So files are given to an
// ordinary user, and the steps that must be refused for lack of permission run through
// AsOrdinaryUser.
class FileReplaceTest : public platform_tests::ScratchFolderTest {
 protected:
  FileReplaceTest() : ScratchFolderTest("file_replace_test") {}
  // A file of the ordinary user's with `mode`.
  void Make(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    // The contents are written before the mode is set, as a mode such as 0444 would stop a later
    // write by anyone but root.
    WriteWholeFile(Path(name), bytes);
    ASSERT_EQ(::chown(Path(name).c_str(), platform_tests::OrdinaryUser(), platform_tests::OrdinaryGroup()), 0);
    // chmod sets the mode exactly, whatever the umask. It follows chown, which may clear the
    // set-user and set-group bits.
    ASSERT_EQ(::chmod(Path(name).c_str(), mode), 0);
  }
  void MakeFolder(const std::string& name, mode_t mode) const {
    fs::create_directories(Path(name));
    // For a mode without write permission, call this after the files inside have been made.
    ASSERT_EQ(::chmod(Path(name).c_str(), mode), 0);
  }
  static std::string Contents(const std::string& path) {
    // Reads with a plain stream, so the result does not depend on the platform functions under
    // test. A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(folder))) names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted for comparison. Hidden
    // names are included, which is how a leftover temporary file shows up.
    std::sort(names.begin(), names.end());
    return names;
  }
  static struct stat Stat(const std::string& path) {
    // Zeroed first, so a failed lstat gives mode 0 and matches no file type. lstat describes a
    // link itself, not its target.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
  }
};

TEST_F(FileReplaceTest, ALinkedFileIsReplacedInItsOwnFolderAndTheLinkStays) {
  // A language folder of a checkout, linked file by file into the program's folder.
  Make("checkout/Chinese/vltrcClass.XML", "old", 0640);
  fs::create_directories(Path("program/Chinese"));
  // A relative target is resolved from the folder of the link, program/Chinese, so two steps up
  // reach the scratch folder.
  fs::create_symlink("../../checkout/Chinese/vltrcClass.XML", Path("program/Chinese/vltrcClass.XML"));
  // A chain of two links, the first absolute, ending in a file not made yet.
  fs::create_symlink(Path("program/alias.XML"), Path("program/Parlivo.XML"));
  fs::create_symlink("../checkout/table.XML", Path("program/alias.XML"));

  ReplaceFileAtomically(Path("program/Chinese/vltrcClass.XML"), "new");
  {
    // The last target does not exist yet: the writer has to follow both links and create
    // checkout/table.XML, rather than put a file in place of the first link.
    AtomicFileWriter writer(Path("program/Parlivo.XML"));
    writer.Write("table");
    writer.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(Path("program/Chinese/vltrcClass.XML")));
  EXPECT_TRUE(fs::is_symlink(Path("program/Parlivo.XML")));
  EXPECT_TRUE(fs::is_symlink(Path("program/alias.XML")));
  EXPECT_EQ(Contents(Path("checkout/Chinese/vltrcClass.XML")), "new");
  // The mask 07777 drops the file type bits and leaves the permissions to compare.
  EXPECT_EQ(Stat(Path("checkout/Chinese/vltrcClass.XML")).st_mode & 07777, 0640u);
  EXPECT_EQ(Contents(Path("checkout/table.XML")), "table");
  // No temporary file left in either folder.
  EXPECT_EQ(Entries("checkout/Chinese"), std::vector<std::string>{"vltrcClass.XML"});
  EXPECT_EQ(Entries("checkout"), (std::vector<std::string>{"Chinese", "table.XML"}));
  EXPECT_EQ(Entries("program"), (std::vector<std::string>{"Chinese", "Parlivo.XML", "alias.XML"}));

  // Only root can replace a file and keep another user as its owner, so this part is left out for
  // other users.
  if (::geteuid() == 0) {
    // Root replacing a user's file leaves it the user's.
    Make("theirs.XML", "old", 0600);
    ReplaceFileAtomically(Path("theirs.XML"), "new");
    EXPECT_EQ(Stat(Path("theirs.XML")).st_uid, platform_tests::kNobody);
    EXPECT_EQ(Stat(Path("theirs.XML")).st_mode & 07777, 0600u);
  }
}

TEST_F(FileReplaceTest, WhatCannotBeReplacedIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(::mkfifo(Path("pipe.XML").c_str(), 0644), 0);
  // A rename over the link's target would, for root, put a regular file in place of the device;
  // the check of /dev/null below would show it.
  fs::create_symlink("/dev/null", Path("null.XML"));
  fs::create_symlink("loop2.XML", Path("loop1.XML"));
  fs::create_symlink("loop1.XML", Path("loop2.XML"));
  struct Case {
    std::string name, message;
  };
  const std::vector<Case> cases = {
      {"pipe.XML", "It is not a regular file (a named pipe)"},
      {"null.XML", "It is not a regular file (a character device)"},
      {"loop1.XML", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    // The message carries the path the caller gave, not the target of the link, and for the loop
    // it ends with the system's own text.
    EXPECT_EQ(MessageOf<EFCreateError>([&] { ReplaceFileAtomically(Path(c.name), "x"); }),
              "Cannot create file \"" + Path(c.name) + "\". " + c.message);
  }
  EXPECT_TRUE(S_ISFIFO(Stat(Path("pipe.XML")).st_mode));
  EXPECT_TRUE(S_ISCHR(Stat("/dev/null").st_mode));
  // The four entries made above and nothing else: a refusal leaves no temporary file.
  EXPECT_EQ(Entries(""), (std::vector<std::string>{"loop1.XML", "loop2.XML", "null.XML", "pipe.XML"}));
}

TEST_F(FileReplaceTest, AWriteProtectedFileIsRefusedThoughItsFolderAllowsARename) {
  Make("Chinese/vltrcClass.XML", "protected", 0444);
  // A rename needs write permission on the folder, not on the file. With the folder open to
  // everyone, only a check of the file itself can refuse the replacement.
  ASSERT_EQ(::chmod(Path("Chinese").c_str(), 0777), 0);
  const std::string expected = "Cannot create file \"" + Path("Chinese/vltrcClass.XML") + "\". Permission denied";
  EXPECT_EQ(AsOrdinaryUser([&] {
              return MessageOf<EFCreateError>([&] { ReplaceFileAtomically(Path("Chinese/vltrcClass.XML"), "x"); });
            }),
            expected);
  EXPECT_EQ(AsOrdinaryUser([&] {
              // No Write or Commit follows: the refusal has to come from the constructor, before a
              // caller has produced any contents.
              return MessageOf<EFCreateError>([&] { AtomicFileWriter writer(Path("Chinese/vltrcClass.XML")); });
            }),
            expected);
  EXPECT_EQ(Contents(Path("Chinese/vltrcClass.XML")), "protected");
  EXPECT_EQ(Entries("Chinese"), std::vector<std::string>{"vltrcClass.XML"});
}

TEST_F(FileReplaceTest, AWritableFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
  // An installed program: its folder is not the user's, its table file is.
  Make("installed/Parlivo.XML", "a previous table, longer than the new one", 0666);
  Make("installed/Parlivo.INI", "Original=English\r\n", 0666);
  // Closed only after both files are in it. From here the ordinary user can write the files but
  // cannot create, rename or remove entries beside them.
  MakeFolder("installed", 0555);
  // Writing in place keeps the inode number, while a rename would bring in a new one; the
  // comparison at the end tells the two apart.
  const ino_t inode = Stat(Path("installed/Parlivo.XML")).st_ino;
  std::string large;
  // Three runs of 1,048,583 bytes each, 3,145,749 in all, with a different letter in each run so
  // that lost or swapped parts show.
  for (int i = 0; i < 3; ++i) large += std::string((1 << 20) + 7, static_cast<char>('a' + i));

  EXPECT_EQ(AsOrdinaryUser([&] {
              // The new text is one byte shorter than the old, 17 against 18, so a file not cut to
              // its new length would keep a stray byte.
              ReplaceFileAtomically(Path("installed/Parlivo.INI"), "Original=German\r\n");
              // An abandoned writer leaves the file as it was.
              { AtomicFileWriter abandoned(Path("installed/Parlivo.XML")); abandoned.Write("abandoned"); }
              // The function hands its outcome back as a string, so a failed step returns a word
              // of its own, which then differs from the message expected at the end.
              if (Contents(Path("installed/Parlivo.XML")) != "a previous table, longer than the new one") return std::string("touched");
              AtomicFileWriter writer(Path("installed/Parlivo.XML"));
              writer.Write("short");
              writer.Commit();
              if (Contents(Path("installed/Parlivo.XML")) != "short") return std::string("not cut");
              AtomicFileWriter pieces(Path("installed/Parlivo.XML"));
              // Pieces of 100,000 bytes make 32 writes, the last of 45,749 bytes, and none ends
              // where a run of letters does.
              for (std::size_t at = 0; at < large.size(); at += 100000) pieces.Write(std::string_view(large).substr(at, 100000));
              pieces.Commit();
              // A new file cannot go there: refused, as before.
              return MessageOf<EFCreateError>([&] { ReplaceFileAtomically(Path("installed/new.XML"), "x"); });
            }),
            "Cannot create file \"" + Path("installed/new.XML") + "\". Permission denied");
  EXPECT_EQ(Contents(Path("installed/Parlivo.INI")), "Original=German\r\n");
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(Contents(Path("installed/Parlivo.XML")) == large);
  EXPECT_EQ(Stat(Path("installed/Parlivo.XML")).st_ino, inode);
  EXPECT_EQ(Entries("installed"), (std::vector<std::string>{"Parlivo.INI", "Parlivo.XML"}));
}

TEST_F(FileReplaceTest, TemporaryFilesOfAKilledSaveGoAtTheNextSaveOfTheSameFile) {
  Make("Parlivo.XML", "table");
  // The form that is cleaned up: a dot, the file's name, a dot and six letters or digits.
  const std::vector<std::string> stale = {".Parlivo.XML.AbC123", ".Parlivo.XML.zz9ZZ0"};
  const std::vector<std::string> kept = {
      ".Parlivo.XML.Fresh1",   // newer than this process: a save running elsewhere
      ".Parlivo.XML.AbC12",    // not a name of ours
      ".Parlivo.XML.AbC1234",  // not a name of ours
      ".Parlivo.XML.Ab-123",   // not a name of ours
      ".Parlivo.INI.AbC123",   // another file's
      "Parlivo.XML.AbC123",    // not hidden
  };
  // Access and modification time, both an hour back and so before this process started.
  const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const std::string& name : stale) WriteWholeFile(Path(name), "partial");
  for (const std::string& name : kept) WriteWholeFile(Path(name), "other");
  if (::geteuid() == 0) {
    // Make gives the file to the ordinary user, so to root it belongs to someone else although its
    // name and age fit.
    Make(".Parlivo.XML.Other1", "another user's");  // not ours to remove
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(".Parlivo.XML.Other1").c_str(), hourAgo, 0), 0);
  }
  // The times are set after the contents, because writing a file renews its modification time.
  for (const std::string& name : stale) ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), hourAgo, 0), 0);
  for (const std::string& name : kept) {
    if (name != ".Parlivo.XML.Fresh1") {
      ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), hourAgo, 0), 0);
    }
  }
  // Neither a link nor a folder of that name is removed.
  fs::create_symlink("Parlivo.XML", Path(".Parlivo.XML.Link12"));
  fs::create_directory(Path(".Parlivo.XML.Fold12"));

  // A failed save removes nothing.
  ::mkfifo(Path("pipe").c_str(), 0644);
  EXPECT_THROW(ReplaceFileAtomically(Path("pipe"), "x"), EFCreateError);
  EXPECT_TRUE(fs::exists(Path(stale[0])));

  // This save succeeds, and it clears the leftovers of its own file only: the one of Parlivo.INI
  // has to stay.
  ReplaceFileAtomically(Path("Parlivo.XML"), "saved");
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(Path(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(Path(name))) << name;
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs::exists(Path(".Parlivo.XML.Other1")));
  }
  EXPECT_TRUE(fs::is_symlink(Path(".Parlivo.XML.Link12")));
  EXPECT_TRUE(fs::is_directory(Path(".Parlivo.XML.Fold12")));
  EXPECT_EQ(Contents(Path("Parlivo.XML")), "saved");
}

}  // namespace
}  // namespace platform
