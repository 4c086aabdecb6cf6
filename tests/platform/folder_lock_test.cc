#include "platform/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform_test_support.h"
#include "platform/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Result = FolderLock::Result;

class FolderLockTest : public platform_tests::ScratchFolderTest {
 protected:
  FolderLockTest() : ScratchFolderTest("folder_lock_test") {}
};

// The lock belongs to the open file, so a second taker in the same process meets it
// as a second editor would.
TEST_F(FolderLockTest, OneHolderAtATimeAndTheLockFileGoesWithIt) {
  {
    FolderLock first;
    ASSERT_EQ(first.Take(Path(".t.lock"), Path("t.xml")), Result::kTaken);
    EXPECT_TRUE(fs::exists(Path(".t.lock")));
    FolderLock second;
    EXPECT_EQ(second.Take(Path(".t.lock"), Path("t.xml")), Result::kHeldElsewhere);
    EXPECT_TRUE(fs::exists(Path(".t.lock")));  // the refused one removes nothing
  }
  EXPECT_FALSE(fs::exists(Path(".t.lock")));
  // A file left by a killed holder holds no lock.
  WriteWholeFile(Path(".t.lock"), "");
  FolderLock again;
  EXPECT_EQ(again.Take(Path(".t.lock"), Path("t.xml")), Result::kTaken);
}

// A folder the user may not write in has no room for a lock file: the guarded file
// itself carries the lock then, for every editor alike.
TEST_F(FolderLockTest, WithoutRoomForALockFileTheGuardedFileIsLocked) {
  WriteWholeFile(Path("t.xml"), "table");
  ::chmod(Path("t.xml").c_str(), 0666);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec |
                            fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(platform_tests::AsOrdinaryUser([&] {
              FolderLock first, second, none;
              std::string outcome;
              outcome += first.Take(Path(".t.lock"), Path("t.xml")) == Result::kTaken ? "taken " : "not taken ";
              outcome += second.Take(Path(".t.lock"), Path("t.xml")) == Result::kHeldElsewhere ? "held" : "not held";
              outcome += none.Take(Path(".u.lock"), Path("u.xml")) == Result::kUnavailable ? " unavailable" : " available";
              return outcome;
            }),
            "taken held unavailable");
  EXPECT_FALSE(fs::exists(Path(".t.lock")));
}

}  // namespace
}  // namespace platform
