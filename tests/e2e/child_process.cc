/*
 * Starts programs by fork and exec and polls for their end, so that a wait can run out of time.
 * Both ways of running one go through the same spawn step, which puts the child in a process group
 * of its own; a kill is sent to that group. A child is reaped once and its status turned into a
 * single number, which the long-lived kind stores for later calls.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  // Keyed by name, so an extra entry replaces the inherited one: LANG=C followed by an extra
  // LANG=de leaves only LANG=de.
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    merged[text.substr(0, text.find('='))] = text;
  }
  for (const std::string& text : extra) merged[text.substr(0, text.find('='))] = text;
  std::vector<std::string> result;
  for (auto& [name, text] : merged) result.push_back(text);
  return result;
}

// The pointers lead into `texts`, which must stay alive and unchanged until exec; the closing null
// is the end mark exec needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with standard output into `outFd` and errors into `errFd`.
pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& environment, const std::string& workingDir,
            int outFd, int errFd, int passFd) {
  // Built before the fork, because allocating in the child could hang if another thread held the
  // allocator's lock.
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    ::setpgid(0, 0);  // its own group, so that what it starts goes with it
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // Clears close-on-exec, which would otherwise close the descriptor at exec.
    if (passFd >= 0) ::fcntl(passFd, F_SETFD, 0);
    // Exit status 126 means the folder could not be entered, 127 that the program could not be
    // started.
    if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(126);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Exit status 3 stays 3; an end by SIGKILL (9) becomes 137.
int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& workingDir, const std::string& logPath, int passFd) {
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) throw std::runtime_error("cannot create " + logPath);
  pid_ = Spawn(argv, environment, workingDir, log, log, passFd);
  ::close(log);
}

ChildProcess::~ChildProcess() {
  // Once the child is reaped its number may belong to another process, so a known status rules out
  // the kill.
  if (pid_ > 0 && !status_) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::optional<int> ChildProcess::Wait(milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The child is checked before the clock, so a zero timeout still looks once. A stored status
  // skips the loop, since a child can be reaped only once.
  while (!status_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = StatusCode(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return status_;
}

bool ChildProcess::Running() { return !Wait(milliseconds(0)); }

ToolRun RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                milliseconds timeout) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = Spawn(argv, environment, "", pipeFds[1], devNull, -1);
  ::close(pipeFds[1]);
  ::close(devNull);
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  ToolRun run;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    char buffer[4096];
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    // Reached when the pipe has nothing to give now or is at its end; neither proves that the tool
    // has ended, so the process itself is asked.
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
      }
      run.exitCode = StatusCode(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  ::close(pipeFds[0]);
  return run;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // With "/a:/b" the starts are 0 and 3, then 6 ends the loop; an empty last entry is still tried,
  // as the current folder.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace e2e
