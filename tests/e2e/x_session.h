// A virtual X screen of its own for one end-to-end test: Xvfb on a display number the
// server picks itself (so tests run side by side), openbox on it so that focus and
// activation behave as on a desktop, and xdotool to give real X input. Every wait
// polls with a deadline; nothing waits on a fixed sleep alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

class XSession {
 public:
  // True when Xvfb is installed; without it the suite skips.
  static bool Available();

  // Starts Xvfb and openbox, their logs in `logDir`; throws when either fails to come up.
  explicit XSession(const std::string& logDir);
  ~XSession();

  // "DISPLAY=:n", for the programs run on this screen.
  std::string DisplayVariable() const { return "DISPLAY=" + display_; }

  // Runs xdotool with `arguments` on this screen (ten seconds at most); true when it succeeded.
  bool Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) const;

  // The id of a shown window whose title matches the regular expression `title`, once
  // there is one; empty when none showed within `timeout`.
  std::string WaitForWindow(const std::string& title, milliseconds timeout = milliseconds(30000)) const;
  // True once no shown window's title matches `title` (within `timeout`).
  bool WaitForNoWindow(const std::string& title, milliseconds timeout = milliseconds(30000)) const;
  // The ids of the shown windows whose class matches `windowClass` (popups have no title).
  std::vector<std::string> ShownWindowsOfClass(const std::string& windowClass) const;
  // Polls until `condition` holds (within `timeout`).
  static bool PollUntil(const std::function<bool()>& condition, milliseconds timeout);
  // True once the window manager manages the window (it has put a frame around it),
  // which it does from its event loop, with its key bindings in place.
  bool WaitForManaged(const std::string& window, milliseconds timeout = milliseconds(30000)) const;
  // True once the window holds the input focus (within `timeout`).
  bool WaitForActive(const std::string& window, milliseconds timeout = milliseconds(15000)) const;

  // Real input: keys to the focused window (several separated by blanks, in order),
  // text typed, clicks at a point of a window.
  void Key(const std::string& keys) const;
  void Type(const std::string& text) const;
  void Click(const std::string& window, int x, int y, int button = 1) const;

 private:
  std::string display_;
  std::unique_ptr<ChildProcess> xvfb_;
  std::unique_ptr<ChildProcess> openbox_;
};

}  // namespace e2e
