// Work that must not be lost when the process ends from deep inside a library instead
// of returning from main: Qt calls exit() when the connection to the display breaks,
// and qFatal aborts. While a guard lives, such an end runs its action first.
//
// Actions run once, newest guard first, on the thread that armed them (an end on any
// other thread runs none: they touch that thread's objects). An action's failure is
// caught and written to standard error; the next action still runs.
#pragma once

#include <functional>
#include <string>

namespace platform {

class AbruptEndGuard {
 public:
  // `name` says in a failure's message whose action failed.
  AbruptEndGuard(std::string name, std::function<void()> action);
  ~AbruptEndGuard();  // disarms: a normal end does its own work
  AbruptEndGuard(const AbruptEndGuard&) = delete;
  AbruptEndGuard& operator=(const AbruptEndGuard&) = delete;
};

// Runs the armed actions now, for an end that exit() does not see (a fatal message
// just before abort). Later calls, and the exit() that may follow, run nothing more.
void RunAbruptEndActions() noexcept;

}  // namespace platform
