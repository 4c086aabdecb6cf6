#include "parlivo_fixture.h"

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

void ParlivoFixture::TearDown() {
  const fs::path log = root_ / "logs/parlivo.log";
  if (HasFailure() && !root_.empty() && fs::exists(log)) {
    std::string output = ReadAll(log);
    if (output.size() > 4000) output = "..." + output.substr(output.size() - 4000);
    std::cerr << "Parlivo's output:\n" << output << "\n";
  }
  parlivo_.reset();
  x_.reset();
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void ParlivoFixture::StartIn(const fs::path& folder) {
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

}  // namespace e2e
