// The frame of an end-to-end case: a folder of the case's own (root_: logs/, the
// program folder with a link to Parlivo, as a translator's workspace has it), a
// virtual screen, and the real editor on it, started and closed as a user does.
// A case's SetUp makes root_ and x_; the rest is here.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "child_process.h"
#include "x_session.h"

namespace e2e {

// The bytes of a file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

class ParlivoFixture : public ::testing::Test {
 protected:
  // For a case's SetUp: root_, under the test's temporary folder, named after `name`
  // and made unique in the run, with logs/, program/ (holding the link to Parlivo)
  // and `moreFolders`; then the virtual screen. Without Xvfb the case is skipped and
  // false returned.
  bool MakeCase(const std::string& name, std::initializer_list<const char*> moreFolders = {});
  // Copies the sample language `language` to `folder`/`as` (`language` by default).
  static void CopySample(const std::string& language, const std::filesystem::path& folder, std::string as = {});

  // On a failure, the editor's output (its last 4000 bytes) goes to standard error;
  // the editor, the screen and the folder go.
  void TearDown() override;

  std::filesystem::path Program() const { return root_ / "program"; }

  // Starts the editor through the link in `folder` and waits for its window to show,
  // be taken by the window manager and take the focus.
  void StartIn(const std::filesystem::path& folder);
  void Start() { StartIn(Program()); }
  // Closes the window as a user does (Alt+F4) and expects the program to end with 0.
  void Close();
  // Right-clicks the main window at (x, y) until its context menu (a second window of
  // the program's) is up: a click that comes while a menu before is still letting go
  // of the pointer is lost, and a user clicks again. False when it did not open.
  bool OpenContextMenu(int x, int y);
  // Opens the context menu at (x, y), gives it `keys` and waits for it to close.
  void UseContextMenu(int x, int y, const char* keys);
  // Activates `window` through the window manager and waits for it to take the focus.
  void Activate(const std::string& window);
  // Ctrl+H from the first row's Translated cell, `find` replaced by `replacement` in
  // every row ("全部替换&A"), the dialog closed and the main window active again.
  void ReplaceAll(const std::string& find, const std::string& replacement);

  std::filesystem::path root_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<ChildProcess> parlivo_;
  std::string window_;
};

}  // namespace e2e
