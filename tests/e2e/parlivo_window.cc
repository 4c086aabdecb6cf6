/*
 * Starts the editor as a child process on the test's X display and ends it through its window,
 * handing back the exit status.
 */
#include "parlivo_window.h"

namespace e2e {

using std::chrono::milliseconds;

std::unique_ptr<ChildProcess> StartParlivo(const XSession& x, const std::string& program, const std::string& folder,
                                           const std::string& logPath) {
  const std::string suppressions = std::string(PK_E2E_DIR) + "/lsan.supp";
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{program},
      std::vector<std::string>{x.DisplayVariable(), "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                               "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0"},
      folder, logPath);
}

std::optional<int> CloseParlivo(const XSession& x, ChildProcess& parlivo, const std::string& window,
                                const std::string& title, milliseconds timeout) {
  x.Xdotool({"windowactivate", "--sync", window});
  x.WaitForActive(window);
  std::optional<int> exit;
  // Each round counts as 15 seconds whatever it took: 90000 ms allows six, and 20000 ms would
  // still get two full ones.
  for (auto waited = milliseconds(0); !exit && waited < timeout; waited += milliseconds(15000)) {
    // The 1 ms look keeps Alt+F4 from being sent when the window is gone and only the process is
    // still ending.
    if (!x.WaitForWindow(title, milliseconds(1)).empty()) x.Key("alt+F4");
    exit = parlivo.Wait(milliseconds(15000));
  }
  return exit;
}

}  // namespace e2e
