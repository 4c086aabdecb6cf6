// The real Parlivo on a new version of the English (tests/fixtures/new_version, its
// German standing in for the default target language), driven with real X input:
// F8 goes to the stale row, Ctrl+Return accepts it, and what lands on disk is the
// record of sources with exactly that row made against its new original, by Save
// and again by the close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "new_version.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

constexpr const char* kMainTitle = "^Vellumtide Resource Tanslating$";
constexpr int kResFileX = 58, kTranslatedX = 576, kFirstRowY = 85, kHeadY = 14, kSaveX = 689;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SourceReviewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XSession::Available()) GTEST_SKIP() << "Xvfb is not installed: run scripts/setup";
    root_ = fs::path(::testing::TempDir()) / ("parlivo_source_e2e_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "program");
    fs::create_directories(root_ / "logs");
    const fs::path fixture = new_version::FixtureDir(PK_SOURCE_DIR);
    fs::copy(fixture / "English-new", root_ / "program/English");
    fs::copy(fixture / "German", root_ / "program/Chinese");
    fs::create_symlink(PARLIVO_PATH, root_ / "program/Parlivo");
    x_ = std::make_unique<XSession>((root_ / "logs").string());
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "Parlivo's output:\n" << ReadAll(root_ / "logs/parlivo.log") << "\n";
    parlivo_.reset();
    x_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void Start() {
    parlivo_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{(root_ / "program/Parlivo").string()},
        std::vector<std::string>{x_->DisplayVariable(), "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                 "LSAN_OPTIONS=suppressions=" + std::string(PK_E2E_DIR) + "/lsan.supp:print_suppressions=0"},
        (root_ / "program").string(), (root_ / "logs/parlivo.log").string());
    window_ = x_->WaitForWindow(kMainTitle, milliseconds(60000));
    ASSERT_FALSE(window_.empty()) << "the main window did not show";
    ASSERT_TRUE(x_->WaitForManaged(window_));
    x_->Xdotool({"windowactivate", "--sync", window_});
    ASSERT_TRUE(x_->WaitForActive(window_));
  }
  void Close() {
    std::optional<int> exit;
    for (auto waited = milliseconds(0); !exit && waited < milliseconds(90000); waited += milliseconds(15000)) {
      if (!x_->WaitForWindow(kMainTitle, milliseconds(1)).empty()) x_->Key("alt+F4");
      exit = parlivo_->Wait(milliseconds(15000));
    }
    ASSERT_TRUE(exit.has_value()) << "Parlivo did not end after Alt+F4";
    EXPECT_EQ(*exit, 0);
  }
  std::string Record() { return ReadAll(root_ / "program/Chinese/.parlivo-sources"); }
  bool Recorded(const std::string& line) { return Record().find(line + "\n") != std::string::npos; }

  fs::path root_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<ChildProcess> parlivo_;
  std::string window_;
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
