// Runs a program the way a shell would, for tests of the real binaries.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// Runs `arguments` (program path first, passed as argv exactly) in `workingDir`
// (empty: the current folder), waiting for it to end.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& workingDir = "");

}  // namespace testing_support
