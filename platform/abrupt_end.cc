/*
 * Keeps one process-wide list of actions behind a mutex: guards add an entry when built and take
 * it out when destroyed. An exit() and a direct call both end in RunAbruptEndActions, which
 * empties the list, so whichever comes first leaves nothing for the other.
 */
#include "platform/abrupt_end.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Armed {
  const AbruptEndGuard* guard;
  std::string name;
  std::function<void()> action;
  std::thread::id thread;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Never destroyed: exit() may still need them after static destructors began.
std::vector<Armed>& ArmedActions() {
  static auto* actions = new std::vector<Armed>;
  return *actions;
}

extern "C" void RunAtExit() { RunAbruptEndActions(); }

}  // namespace

AbruptEndGuard::AbruptEndGuard(std::string name, std::function<void()> action) {
  static const bool registered = std::atexit(RunAtExit) == 0;
  (void)registered;
  std::lock_guard<std::mutex> hold(Lock());
  ArmedActions().push_back({this, std::move(name), std::move(action), std::this_thread::get_id()});
}

AbruptEndGuard::~AbruptEndGuard() {
  std::lock_guard<std::mutex> hold(Lock());
  std::vector<Armed>& actions = ArmedActions();
  // Finds nothing once the actions have run, which is fine: the list was emptied then.
  for (auto it = actions.begin(); it != actions.end(); ++it) {
    if (it->guard == this) {
      actions.erase(it);
      break;
    }
  }
}

void RunAbruptEndActions() noexcept {
  std::vector<Armed> actions;
  {
    std::lock_guard<std::mutex> hold(Lock());
    // Taken out under the lock but run without it, so an action may create or destroy guards
    // without deadlocking.
    actions.swap(ArmedActions());
  }
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    if (it->thread != std::this_thread::get_id()) continue;
    try {
      it->action();
    } catch (const std::exception& failure) {
      std::cerr << it->name << ": " << failure.what() << '\n';
    } catch (...) {
      std::cerr << it->name << ": failed\n";
    }
  }
}

}  // namespace platform
