// The real Parlivo on a test's virtual screen: started as a translator starts it, and
// closed as a user closes its window.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "x_session.h"

namespace e2e {

// The main window's title, as a pattern of XSession::WaitForWindow.
inline constexpr const char* kParlivoTitle = "^Vellumtide Resource Tanslating$";
// The replace dialog's title.
inline constexpr const char* kReplaceTitle = "^替换字符$";
// Places in the main window at its first size (778x480), in its own coordinates.
inline constexpr int kResFileX = 58, kTranslatedX = 576, kFirstRowY = 85, kSaveX = 689, kHeadY = 14;
// How long a close may take on a loaded machine with a sanitized build.
inline constexpr std::chrono::milliseconds kParlivoExitTimeout(90000);

// Starts `program` in `folder` on `x`'s screen under the C.UTF-8 locale, its output
// going to `logPath`.
std::unique_ptr<ChildProcess> StartParlivo(const XSession& x, const std::string& program, const std::string& folder,
                                           const std::string& logPath);

// Activates `window` (titled `title`) and presses Alt+F4, through the window manager,
// again while the window is still there: a key press the X server hands on while
// everything is busy can be lost, and a user presses again. The exit status, or none
// when the program did not end within `timeout`.
std::optional<int> CloseParlivo(const XSession& x, ChildProcess& parlivo, const std::string& window,
                                const std::string& title, std::chrono::milliseconds timeout);

}  // namespace e2e
