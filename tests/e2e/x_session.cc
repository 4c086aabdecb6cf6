/*
 * Brings up a private X screen and drives it by running command-line tools as child processes. The
 * constructor starts the X server first, learns its display number through a pipe and only then
 * starts the window manager, because the later tool runs need display_ in their environment. Input
 * goes out through Xdotool, and the waits ask xdotool or xprop again inside PollUntil until the
 * answer fits or the deadline passes. Key, Type and Click drop xdotool's result, so a caller sees
 * the effect of input only in what the program then shows or writes.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

constexpr milliseconds kToolTimeout(10000);

// The display number Xvfb writes to the pipe once it accepts connections.
std::string ReadDisplayNumber(int fd, milliseconds timeout) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop look at its deadline even while the server writes
    // nothing.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char c;
    const ssize_t got = ::read(fd, &c, 1);
    // End of file before the newline means the server is gone. The number counts only once its
    // newline has come, so partial digits give "" as well.
    if (got <= 0) break;
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

}  // namespace

// Polls every 50 ms.
bool XSession::PollUntil(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so the condition runs at least once even with a timeout of zero.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

bool XSession::Available() { return OnPath("Xvfb"); }

XSession::XSession(const std::string& logDir) {
  for (const char* tool : {"openbox", "xdotool", "xprop"}) {
    if (!OnPath(tool)) throw std::runtime_error(std::string(tool) + " is not installed (scripts/setup installs it)");
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  xvfb_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                               "-nolisten", "tcp", "-noreset"},
      std::vector<std::string>{}, "", logDir + "/xvfb.log", fds[1]);
  ::close(fds[1]);
  // The write end held here is closed by now; otherwise the read would see no end of file if Xvfb
  // died, and would wait out the 30 seconds.
  const std::string number = ReadDisplayNumber(fds[0], milliseconds(30000));
  ::close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start (see " + logDir + "/xvfb.log)");
  display_ = ":" + number;

  openbox_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                            std::vector<std::string>{DisplayVariable()}, "", logDir + "/openbox.log");
  // The window manager is up once it announces itself on the root window.
  const bool managed = PollUntil(
      [this] {
        ToolRun run = RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {DisplayVariable()}, kToolTimeout);
        // xprop also exits with 0 when the property is not set, so its text has to be checked too.
        return run.exitCode == 0 && run.output.find("window id") != std::string::npos;
      },
      milliseconds(30000));
  if (!managed) throw std::runtime_error("openbox did not start (see " + logDir + "/openbox.log)");
}

XSession::~XSession() {
  // openbox is a client of this display, so it ends before the server does.
  openbox_.reset();
  xvfb_.reset();
}

bool XSession::Xdotool(const std::vector<std::string>& arguments, std::string* output) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ToolRun run = RunTool(argv, {DisplayVariable()}, kToolTimeout);
  // Filled on failure too: xdotool's search fails when nothing matches, and WaitForNoWindow goes
  // by the empty output alone.
  if (output) *output = run.output;
  return run.exitCode == 0;
}

std::string XSession::WaitForWindow(const std::string& title, milliseconds timeout) const {
  std::string found;
  PollUntil(
      [&] {
        std::string output;
        if (!Xdotool({"search", "--onlyvisible", "--name", title}, &output)) return false;
        // Of several matches the first is taken: "123\n456\n" gives "123".
        found = output.substr(0, output.find('\n'));
        return !found.empty();
      },
      timeout);
  return found;
}

bool XSession::WaitForNoWindow(const std::string& title, milliseconds timeout) const {
  return PollUntil(
      [&] {
        std::string output;
        Xdotool({"search", "--onlyvisible", "--name", title}, &output);
        return output.empty();
      },
      timeout);
}

std::vector<std::string> XSession::ShownWindowsOfClass(const std::string& windowClass) const {
  std::string output;
  Xdotool({"search", "--onlyvisible", "--class", windowClass}, &output);
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < output.size()) {
    // The min turns "no newline found" into the end of the text, so a last line without one still
    // counts: "12\n34" gives "12" and "34".
    const std::size_t end = std::min(output.find('\n', start), output.size());
    if (end > start) ids.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

bool XSession::WaitForManaged(const std::string& window, milliseconds timeout) const {
  return PollUntil(
      [&] {
        ToolRun run = RunTool({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}, {DisplayVariable()}, kToolTimeout);
        return run.exitCode == 0 && run.output.find(" = ") != std::string::npos;
      },
      timeout);
}

bool XSession::WaitForActive(const std::string& window, milliseconds timeout) const {
  return PollUntil(
      [&] {
        std::string output;
        // Ids are compared as text, so `window` must be spelt as xdotool prints it, as
        // WaitForWindow returns it.
        return Xdotool({"getactivewindow"}, &output) && output.substr(0, output.find('\n')) == window;
      },
      timeout);
}

void XSession::Key(const std::string& keys) const {
  std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "40"};
  std::size_t start = 0;
  while (start < keys.size()) {
    const std::size_t end = std::min(keys.find(' ', start), keys.size());
    // "F8 F8 ctrl+Return" becomes three arguments; a doubled blank adds none.
    if (end > start) arguments.push_back(keys.substr(start, end - start));
    start = end + 1;
  }
  Xdotool(arguments);
}

void XSession::Type(const std::string& text) const { Xdotool({"type", "--delay", "40", text}); }

void XSession::Click(const std::string& window, int x, int y, int button) const {
  // The X server takes the move before the click. No --sync: a move to where the
  // pointer already is would wait for a motion that never comes.
  Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  // No window is named, so the click lands wherever the pointer now is.
  Xdotool({"click", std::to_string(button)});
}

}  // namespace e2e
