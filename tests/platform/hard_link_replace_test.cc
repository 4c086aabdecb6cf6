// Replacing a file that has a second name (a hard link): every name shows the new
// text, and a disk that fills up on the way leaves every name the old text whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "platform/files.h"
#include "platform_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HardLinkReplaceTest : public platform_tests::ScratchFolderTest {
 protected:
  HardLinkReplaceTest() : ScratchFolderTest("hard_link_replace_test") {}

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static struct stat Stat(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
  }
  std::vector<std::string> Entries(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(folder))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // `folder` and `name` in it, with a second name `folder`/linked.XML.
  void MakeLinked(const std::string& folder, const std::string& bytes) const {
    fs::create_directories(Path(folder));
    WriteWholeFile(Path(folder + "/Parlivo.XML"), bytes);
    ::chmod(Path(folder + "/Parlivo.XML").c_str(), 0640);
    fs::create_hard_link(Path(folder + "/Parlivo.XML"), Path(folder + "/linked.XML"));
  }

  // `action` in a child process that sees `folder` as a disk of `bytes`' room of its
  // own (a tmpfs in a mount namespace of its own); "(no small disk)" where the
  // system allows none.
  std::string OnSmallDisk(const std::string& folder, std::size_t bytes, const std::function<std::string()>& action) {
    fs::create_directories(Path(folder));
    return platform_tests::InChild([&]() -> std::string {
      const uid_t user = ::geteuid();
      const gid_t group = ::getegid();
      if (::unshare(user == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return "(no small disk)";
      if (user != 0) {
        WriteWholeFile("/proc/self/setgroups", "deny");
        WriteWholeFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1");
        WriteWholeFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1");
      }
      const std::string size = "size=" + std::to_string(bytes);
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", Path(folder).c_str(), "tmpfs", 0, size.c_str()) != 0) {
        return "(no small disk)";
      }
      return action();
    });
  }
};

TEST_F(HardLinkReplaceTest, EveryNameOfTheFileShowsTheNewText) {
  std::string large;
  for (int i = 0; i < 3; ++i) large += std::string((1 << 20) + 7, static_cast<char>('a' + i));
  MakeLinked("program", "a previous table, longer than the next one");
  const ino_t inode = Stat(Path("program/Parlivo.XML")).st_ino;
  // A symbolic link to one of the names leads to the same file.
  fs::create_symlink("program/linked.XML", Path("alias.XML"));

  const struct {
    const char* through;
    std::string text;
  } saves[] = {
      {"program/Parlivo.XML", "shorter"},
      {"alias.XML", "longer than it was before"},
      {"program/linked.XML", large},  // in pieces, past the writer's flush step
      {"program/Parlivo.XML", ""},
  };
  for (const auto& save : saves) {
    AtomicFileWriter writer(Path(save.through));
    const std::string_view text = save.text;
    for (std::size_t at = 0; at < text.size(); at += 100000) writer.Write(text.substr(at, 100000));
    writer.Commit();
    for (const char* name : {"program/Parlivo.XML", "program/linked.XML"}) {
      EXPECT_TRUE(Contents(Path(name)) == save.text) << save.through << " -> " << name;
      EXPECT_EQ(Stat(Path(name)).st_ino, inode) << name;
      EXPECT_EQ(Stat(Path(name)).st_nlink, 2u) << name;
      EXPECT_EQ(Stat(Path(name)).st_mode & 07777, 0640u) << name;
    }
    EXPECT_EQ(Entries("program"), (std::vector<std::string>{"Parlivo.XML", "linked.XML"}));
  }
  // An abandoned writer leaves both names as they were.
  { AtomicFileWriter abandoned(Path("program/Parlivo.XML")); abandoned.Write("abandoned"); }
  EXPECT_EQ(Contents(Path("program/linked.XML")), "");
  EXPECT_EQ(Entries("program"), (std::vector<std::string>{"Parlivo.XML", "linked.XML"}));
}

// A disk of 64 KiB holding a linked file of 8 KiB. The new text is gathered beside
// it first; only its growth asks for more room; writing over the old text asks for
// none. Wherever the room runs out, both names keep the old text, whole.
TEST_F(HardLinkReplaceTest, AFullDiskLeavesTheOldTextWholeUnderEveryName) {
  const std::string old(8 * 1024, 'o');
  const struct {
    const char* what;
    std::size_t filler;  // bytes taken on the disk by another file first
    std::size_t size;    // of the new text
    bool fits;
  } cases[] = {
      {"the gathered copy does not fit", 0, 70 * 1024, false},
      {"the copy fits, the growth does not", 0, 40 * 1024, false},
      {"copy and growth fit", 0, 20 * 1024, true},
      {"a nearly full disk takes a shorter text", 44 * 1024, 6 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string outcome = OnSmallDisk("disk", 64 * 1024, [&]() -> std::string {
      MakeLinked("disk/folder", old);
      if (c.filler > 0) WriteWholeFile(Path("disk/filler"), std::string(c.filler, 'f'));
      const std::string text(c.size, 'n');
      std::string failure = "(nothing raised)";
      try {
        ReplaceFileAtomically(Path("disk/folder/Parlivo.XML"), text);
      } catch (const EWriteError& error) {
        failure = error.Message();
      }
      const std::string expected = c.fits ? text : old;
      std::string result = failure;
      for (const char* name : {"disk/folder/Parlivo.XML", "disk/folder/linked.XML"}) {
        result += Contents(Path(name)) == expected ? " same" : " differs";
      }
      for (const std::string& name : Entries("disk/folder")) result += " " + name;
      return result;
    });
    if (outcome == "(no small disk)") GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(outcome, std::string(c.fits ? "(nothing raised)" : "Stream write error") +
                           " same same Parlivo.XML linked.XML");
  }
}

}  // namespace
}  // namespace platform
