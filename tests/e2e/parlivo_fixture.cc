/*
 * Builds, drives and clears away one end-to-end case around a single editor process at a time.
 * MakeCase makes the folder and the X session that the rest relies on; StartIn then fills parlivo_
 * and window_, which Close and the input helpers use. A case may start and close the editor
 * several times in the same session, and TearDown ends whatever is left.
 */
#include "parlivo_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>

#include "parlivo_window.h"

namespace e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ParlivoFixture::MakeCase(const std::string& name, std::initializer_list<const char*> moreFolders) {
  if (!XSession::Available()) {
    // GTEST_SKIP returns from the function it stands in and so needs a void one; the lambda
    // supplies it, and the false below tells SetUp to stop.
    [] { GTEST_SKIP() << "Xvfb is not installed: run scripts/setup"; }();
    return false;
  }
  // The process id separates test processes running at once, the counter the cases within one;
  // remove_all clears what an earlier process with the same id left.
  static int cases = 0;
  root_ = fs::path(::testing::TempDir()) /
          (name + "_" + std::to_string(::getpid()) + "_" + std::to_string(cases++));
  fs::remove_all(root_);
  fs::create_directories(root_ / "logs");
  fs::create_directories(Program());
  for (const char* folder : moreFolders) fs::create_directories(root_ / folder);
  // A link, as a translator's workspace has it: the editor works on the link's folder.
  fs::create_symlink(PARLIVO_PATH, Program() / "Parlivo");
  x_ = std::make_unique<XSession>((root_ / "logs").string());
  return true;
}

void ParlivoFixture::CopySample(const std::string& language, const fs::path& folder, std::string as) {
  fs::copy(fs::path(PK_SOURCE_DIR) / "samples" / language, folder / (as.empty() ? language : as),
           fs::copy_options::recursive);
}

void ParlivoFixture::TearDown() {
  const fs::path log = root_ / "logs/parlivo.log";
  if (HasFailure() && !root_.empty() && fs::exists(log)) {
    std::string output = ReadAll(log);
    if (output.size() > 4000) output = "..." + output.substr(output.size() - 4000);
    std::cerr << "Parlivo's output:\n" << output << "\n";
  }
  // The editor goes before the screen it is shown on, and both before the folder with the logs.
  // The error_code overload keeps a failed removal from throwing.
  parlivo_.reset();
  x_.reset();
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void ParlivoFixture::StartIn(const fs::path& folder) {
  // The new editor starts before the assignment lets go of an old one, so a running editor has to
  // be ended first.
  parlivo_ = StartParlivo(*x_, (folder / "Parlivo").string(), folder.string(), (root_ / "logs/parlivo.log").string());
  window_ = x_->WaitForWindow(kParlivoTitle, milliseconds(60000));
  ASSERT_FALSE(window_.empty()) << "the main window did not show";
  ASSERT_TRUE(x_->WaitForManaged(window_)) << "openbox did not take the main window";
  x_->Xdotool({"windowactivate", "--sync", window_});
  ASSERT_TRUE(x_->WaitForActive(window_)) << "the main window did not take the focus";
}

void ParlivoFixture::Close() {
  const std::optional<int> exit = CloseParlivo(*x_, *parlivo_, window_, kParlivoTitle, kParlivoExitTimeout);
  ASSERT_TRUE(exit.has_value()) << "Parlivo did not end after Alt+F4";
  EXPECT_EQ(*exit, 0);
  ASSERT_TRUE(x_->WaitForNoWindow(kParlivoTitle));
}

namespace {

// The main window is of this class too: a count of one means no menu, two or more a menu.
bool MenuShown(const XSession& x) { return x.ShownWindowsOfClass("^Parlivo$").size() > 1; }

}  // namespace

bool ParlivoFixture::OpenContextMenu(int x, int y) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    x_->Click(window_, x, y, 3);
    if (XSession::PollUntil([this] { return MenuShown(*x_); }, std::chrono::milliseconds(3000))) return true;
  }
  return false;
}

// The keys must end the menu: a submenu left open keeps the count above one until the 30 seconds
// run out.
void ParlivoFixture::UseContextMenu(int x, int y, const char* keys) {
  ASSERT_TRUE(OpenContextMenu(x, y)) << "the context menu did not open";
  x_->Key(keys);
  ASSERT_TRUE(XSession::PollUntil([this] { return !MenuShown(*x_); }, std::chrono::milliseconds(30000)))
      << "the context menu did not close";
}

void ParlivoFixture::Activate(const std::string& window) {
  x_->Xdotool({"windowactivate", "--sync", window});
  ASSERT_TRUE(x_->WaitForActive(window)) << "the window did not take the focus";
}

void ParlivoFixture::ReplaceAll(const std::string& find, const std::string& replacement) {
  x_->Click(window_, kTranslatedX, kFirstRowY);
  x_->Key("ctrl+h");
  const std::string dialog = x_->WaitForWindow(kReplaceTitle);
  ASSERT_FALSE(dialog.empty()) << "Ctrl+H did not open the dialog";
  ASSERT_TRUE(x_->WaitForActive(dialog));
  // Typed text goes to whatever has the focus, hence the wait above.
  x_->Type(find);
  x_->Key("Tab");
  x_->Type(replacement);
  x_->Key("Return alt+a Escape");
  ASSERT_TRUE(x_->WaitForNoWindow(kReplaceTitle));
  Activate(window_);
}

}  // namespace e2e
