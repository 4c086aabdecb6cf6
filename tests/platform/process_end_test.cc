// The ways the editor's process may be asked to end: a termination signal, read as
// data, and an exit() from deep inside a library, which runs the armed actions.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/abrupt_end.h"
#include "platform/termination_signals.h"

namespace platform {
namespace {

bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1;
}

TEST(TerminationSignals, ArriveAsDataAndLeaveTheProcessRunning) {
  const int pipe = WatchTerminationSignals();
  ASSERT_GE(pipe, 0);
  EXPECT_EQ(WatchTerminationSignals(), pipe);
  EXPECT_EQ(TakeTerminationSignal(), 0);
  EXPECT_FALSE(Readable(pipe));
  for (int signal : {SIGTERM, SIGHUP}) {
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(Readable(pipe));
    EXPECT_EQ(TakeTerminationSignal(), signal);
    EXPECT_FALSE(Readable(pipe));
  }
  // Many before anyone reads: one is enough to close, and none blocks the handler.
  for (int i = 0; i < 100000; ++i) ::raise(SIGTERM);
  EXPECT_EQ(TakeTerminationSignal(), SIGTERM);
}

// In a fresh process (the death test runs the binary again), where no handler is
// installed yet.
void StartIgnoringHangUpThenWatch() {
  ::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
  WatchTerminationSignals();
  ::raise(SIGHUP);
  const int hangUp = TakeTerminationSignal();
  ::raise(SIGTERM);
  std::_Exit(hangUp == 0 && TakeTerminationSignal() == SIGTERM ? 0 : 1);
}

TEST(TerminationSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartIgnoringHangUpThenWatch(), ::testing::ExitedWithCode(0), "");
}

// What a child that ends with exit() while guards are armed leaves in `path`.
std::string EndChild(const std::string& path, void (*body)(const std::string&)) {
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t child = ::fork();
  if (child == 0) {
    body(path);
    ::_exit(99);  // not reached: the body ends by exit()
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream in(path);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ":" + written;
}

void Append(const std::string& path, const char* what) { std::ofstream(path, std::ios::app) << what; }

TEST(AbruptEnd, ExitRunsTheArmedActionsNewestFirstOnce) {
  const std::string path = ::testing::TempDir() + "abrupt_end_" + std::to_string(::getpid());
  EXPECT_EQ(EndChild(path,
                     [](const std::string& p) {
                       { AbruptEndGuard disarmed("gone", [p] { Append(p, "disarmed "); }); }
                       AbruptEndGuard older("older", [p] { Append(p, "older"); });
                       AbruptEndGuard failing("failing", [] { throw std::runtime_error("disk full"); });
                       AbruptEndGuard newer("newer", [p] { Append(p, "newer "); });
                       std::exit(3);
                     }),
            "3:newer older");
  // Run ahead of an abort: the exit that may follow runs nothing again.
  EXPECT_EQ(EndChild(path,
                     [](const std::string& p) {
                       AbruptEndGuard once("once", [p] { Append(p, "once "); });
                       RunAbruptEndActions();
                       std::exit(4);
                     }),
            "4:once ");
}

}  // namespace
}  // namespace platform
