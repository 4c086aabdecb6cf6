// Programs started by the end-to-end tests: each with the test's environment plus a
// few variables of its own, its output in a log file, killed when the test lets go.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using std::chrono::milliseconds;

class ChildProcess {
 public:
  // Starts argv[0] (looked up on PATH) in `workingDir`. `environment` entries
  // ("NAME=value") replace or add to the test's own. Output and errors go to `logPath`.
  // `passFd`, when not -1, stays open in the child under the same number.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& workingDir, const std::string& logPath, int passFd = -1);
  ~ChildProcess();  // kills the program if it still runs, and reaps it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits up to `timeout` for the program to end. Its exit status, 128 + the signal
  // that ended it, or nothing when it still runs.
  std::optional<int> Wait(milliseconds timeout);
  bool Running();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct ToolRun {
  int exitCode = -1;  // -1: killed after its time ran out
  std::string output;
};

// Runs a tool to its end, killing it after `timeout`; its standard output is kept.
ToolRun RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                milliseconds timeout);

// True when `name` is an executable on PATH.
bool OnPath(const std::string& name);

}  // namespace e2e
