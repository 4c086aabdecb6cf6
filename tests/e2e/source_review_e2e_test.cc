// The real Parlivo on a new version of the English (tests/fixtures/new_version, its
// German standing in for the default target language), driven with real X input:
// F8 goes to the stale row, Ctrl+Return accepts it, and what lands on disk is the
// record of sources with exactly that row made against its new original, by Save
// and again by the close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "new_version.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

constexpr int kResFileX = 58, kTranslatedX = 576, kFirstRowY = 85, kHeadY = 14, kSaveX = 689;

class SourceReviewE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_source_e2e")) return;
    const fs::path fixture = new_version::FixtureDir(PK_SOURCE_DIR);
    fs::copy(fixture / "English-new", Program() / "English");
    fs::copy(fixture / "German", Program() / "Chinese");
  }
  std::string Record() { return ReadAll(root_ / "program/Chinese/.parlivo-sources"); }
  bool Recorded(const std::string& line) { return Record().find(line + "\n") != std::string::npos; }

};

TEST_F(SourceReviewE2E, F8FindsTheStaleRowAndCtrlReturnAcceptsIt) {
  Start();
  // The first row (clsBand, nothing to review); F8 stops at clsBarcode (new, no
  // translation yet), then at clsColumnWidth (stale: "Colum width" became "Column width").
  x_->Click(window_, kResFileX, kFirstRowY);
  x_->Key("ctrl+Home");
  x_->Click(window_, kTranslatedX, kFirstRowY);
  x_->Key("F8 F8 ctrl+Return");
  x_->Click(window_, kSaveX, kHeadY);
  ASSERT_TRUE(XSession::PollUntil([&] { return Recorded("vltrcClass\tclsColumnWidth\tColumn width"); },
                                  milliseconds(30000)))
      << Record();
  // Only that row: the other stale rows keep the original they were made against.
  EXPECT_TRUE(Recorded("vltrcClass\tclsPageHeader\tPage header"));
  EXPECT_TRUE(Recorded("vltrcDesgn\tdsgShowGrid\tShow the grid"));
  Close();
  EXPECT_TRUE(Recorded("vltrcClass\tclsColumnWidth\tColumn width"));
  EXPECT_TRUE(Recorded("vltrcExports\texpRows\tExported rows"));
}

}  // namespace
