// The text pane of the real Parlivo on a virtual X screen with real X input: an
// edit typed in the pane as plain text (an "&", a line break) reaches the resource
// files through Ctrl+S in its stored form, byte for byte as the editor's logic
// writes the same edit, and the table file after the close holds it too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "child_process.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

constexpr const char* kMainTitle = "^Vellumtide Resource Tanslating$";
constexpr int kResFileX = 58, kTranslatedX = 576, kFirstRowY = 85;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::atomic<int> folderCount{0};

class TextPaneE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XSession::Available()) GTEST_SKIP() << "Xvfb is not installed: run scripts/setup";
    text::SetCodePage("UTF-8");
    root_ = fs::path(::testing::TempDir()) /
            ("parlivo_pane_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(folderCount++));
    fs::remove_all(root_);
    const fs::path samples = fs::path(PK_SOURCE_DIR) / "samples";
    for (const char* folder : {"program", "reference", "logs"}) fs::create_directories(root_ / folder);
    for (const char* language : {"English", "Chinese"}) {
      for (const char* copy : {"program", "reference"}) {
        fs::copy(samples / language, root_ / copy / language, fs::copy_options::recursive);
      }
    }
    fs::create_symlink(PARLIVO_PATH, root_ / "program/Parlivo");
    x_ = std::make_unique<XSession>((root_ / "logs").string());
  }

  void TearDown() override {
    if (HasFailure() && fs::exists(root_ / "logs/parlivo.log")) std::cerr << ReadAll(root_ / "logs/parlivo.log");
    parlivo_.reset();
    x_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path Program() const { return root_ / "program"; }
  fs::path Reference() const { return root_ / "reference"; }

  void Start() {
    const std::string suppressions = std::string(PK_E2E_DIR) + "/lsan.supp";
    parlivo_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{(Program() / "Parlivo").string()},
        std::vector<std::string>{x_->DisplayVariable(), "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                 "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0"},
        Program().string(), (root_ / "logs/parlivo.log").string());
    window_ = x_->WaitForWindow(kMainTitle, milliseconds(60000));
    ASSERT_FALSE(window_.empty()) << "the main window did not show";
    ASSERT_TRUE(x_->WaitForManaged(window_));
    x_->Xdotool({"windowactivate", "--sync", window_});
    ASSERT_TRUE(x_->WaitForActive(window_));
  }

  fs::path root_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<ChildProcess> parlivo_;
  std::string window_;
};

TEST_F(TextPaneE2E, AnEditTypedInThePaneReachesTheFilesThroughCtrlS) {
  // The same edit made by the editor's logic on the reference folder: the bytes Save writes.
  editor::TResourceTable reference;
  reference.CreateEmpty();
  editor::ImportLanguage(reference, Reference().string() + "/", "English", "Original");
  editor::ImportLanguage(reference, Reference().string() + "/", "Chinese", "Translated");
  reference.MoveToFirst();
  reference.BeginEdit();
  reference.SetFieldText("Translated", "Autor &amp; co&#13;&#10;segunda");
  reference.PostRow();
  editor::ExportLanguage(reference, Reference().string() + "/", "Chinese", "936", false);

  Start();
  x_->Click(window_, kResFileX, kFirstRowY);
  x_->Key("ctrl+Home");
  x_->Click(window_, kTranslatedX, kFirstRowY);
  x_->Key("F6 ctrl+a");  // to the pane, its text selected
  x_->Type("Autor & co");
  x_->Key("Return");
  x_->Type("segunda");
  x_->Key("ctrl+s");
  for (std::string_view file : editor::ResourceFiles) {
    const std::string relative = "Chinese/" + std::string(file) + ".XML";
    const std::string expected = ReadAll(Reference() / relative);
    EXPECT_TRUE(XSession::PollUntil([&] { return ReadAll(Program() / relative) == expected; }, milliseconds(30000)))
        << relative << " is not as Save writes the edit:\n" << ReadAll(Program() / relative).substr(0, 400);
  }

  x_->Key("alt+F4");
  const std::optional<int> exit = parlivo_->Wait(milliseconds(90000));
  ASSERT_TRUE(exit.has_value()) << "Parlivo did not end after Alt+F4";
  EXPECT_EQ(*exit, 0);
  editor::TResourceTable saved;
  saved.OpenFromFile((Program() / "Parlivo.XML").string());
  saved.MoveToFirst();
  EXPECT_EQ(saved.FieldText("Translated"), "Autor &amp; co&#13;&#10;segunda");
}

}  // namespace
