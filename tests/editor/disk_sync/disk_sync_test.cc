// The record of the language files and the start-up merge over the working table,
// without a window: what is read when, the record's bytes, and damaged records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/disk_sync/column_sync.h"
#include "editor/disk_sync/startup_merge.h"
#include "editor/disk_sync/sync_record.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace editor::disk_sync {
namespace {

namespace fs = std::filesystem;

// Checks that a merge reads just the language files that changed since they were recorded, and
// that the record survives encoding but not damage. SetUp copies the German sample into a folder
// of its own, imports it into the table and then records it, so record, table and disk agree when
// a test starts. Tests change files on disk and call Merge, which passes sync_ on and notes in
// read_ the name of each file the merge asks for. read_ grows over several merges until a test
// clears it.
class DiskSyncLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCodePage("UTF-8");
    dir_ = fs::path(::testing::TempDir()) / ("disk_sync_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // PK_SOURCE_DIR must be set in the environment: a path cannot be made from the null that
    // getenv returns otherwise.
    fs::copy(fs::path(std::getenv("PK_SOURCE_DIR")) / "samples" / "German", dir_ / "German",
             fs::copy_options::recursive);
    table_.CreateEmpty();
    ImportLanguage(table_, App(), "German", "Translated");
    sync_ = RecordColumn(table_, App(), "German", "Translated");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string App() const { return dir_.string() + "/"; }
  fs::path File(const char* name) const { return dir_ / "German" / (std::string(name) + ".XML"); }
  DiskMergeOutcome Merge() {
    return MergeChangedFiles(table_, App(), "Translated", sync_, [this](const std::string& path) {
      read_.push_back(fs::path(path).filename().string());
      return platform::ReadWholeFile(path);
    });
  }
  // The text must occur in the file, as replace throws when find returns npos; only its first
  // occurrence is changed.
  void Rewrite(const char* name, const std::string& from, const std::string& to) {
    std::string bytes = platform::ReadWholeFile(File(name).string());
    bytes.replace(bytes.find(from), from.size(), to);
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

  fs::path dir_;
  TResourceTable table_;
  ColumnSync sync_;
  std::vector<std::string> read_;
};

TEST_F(DiskSyncLogic, OnlyFilesWhoseSizeOrTimeChangedAreRead) {
  EXPECT_EQ(Merge().filesRead, 0u);
  EXPECT_TRUE(read_.empty());
  // The new text is three bytes shorter, so the size gives the change away even if the file's time
  // stays the same.
  Rewrite("vltrcInsp", "\"Zentriert\"", "\"Mittig\"");
  // The same bytes written again: read once, nothing merged, and then known again.
  std::ofstream(File("vltrcDesgn"), std::ios::binary) << platform::ReadWholeFile(File("vltrcDesgn").string());
  const DiskMergeOutcome outcome = Merge();
  EXPECT_EQ(read_, (std::vector<std::string>{"vltrcDesgn.XML", "vltrcInsp.XML"}));
  EXPECT_TRUE(outcome.recordChanged);
  EXPECT_EQ(outcome.stringsMerged, 1u);
  ASSERT_TRUE(table_.FindRow("vltrcInsp", "insAlignCenter"));
  EXPECT_EQ(table_.FieldText("Translated"), "Mittig");
  read_.clear();
  // The merge before has brought sync_ up to date, so the same files are not read a second time.
  EXPECT_EQ(Merge().filesRead, 0u);
  EXPECT_TRUE(read_.empty());
}

TEST_F(DiskSyncLogic, AFileGoneOrNoRegularFileIsToldAndNeverOpened) {
  fs::remove(File("vltrcClass"));
  fs::create_symlink("nowhere", File("vltrcClass"));  // a dangling link: not there at all
  DiskMergeOutcome outcome = Merge();
  EXPECT_EQ(outcome.missing, std::vector<std::string>{"vltrcClass.XML"});
  fs::remove(File("vltrcClass"));
  ::mkfifo(File("vltrcClass").c_str(), 0600);  // no regular file: no stamp, so "gone"
  EXPECT_EQ(Merge().stringsMerged, 0u);
  EXPECT_TRUE(read_.empty());  // a FIFO is never opened, so nothing can hang on it
}

TEST_F(DiskSyncLogic, TheRecordsBytesAreTheSameForTheSameRecordAndDamageIsRefused) {
  SyncRecord record;
  record.translated = sync_;
  const std::string bytes = EncodeSyncRecord(record);
  std::optional<SyncRecord> back = DecodeSyncRecord(bytes);
  ASSERT_TRUE(back.has_value());
  // Only the translated column was set, and the absent original must come back absent, not as an
  // empty record.
  EXPECT_FALSE(back->original.has_value());
  EXPECT_EQ(EncodeSyncRecord(*back), bytes);
  EXPECT_EQ(CountDiffering(table_, "Translated", *back->translated), 0u);
  // Cuts at nothing, within the first bytes, in the middle and one byte short of the end.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(DecodeSyncRecord(bytes.substr(0, cut)).has_value()) << cut;
  }
  std::string flipped = bytes;
  // Flips a single bit and keeps the length, so the size alone cannot tell the damage.
  flipped[flipped.size() / 3] ^= 1;
  EXPECT_FALSE(DecodeSyncRecord(flipped).has_value());
  EXPECT_FALSE(DecodeSyncRecord(bytes + "x").has_value());
}

}  // namespace
}  // namespace editor::disk_sync
