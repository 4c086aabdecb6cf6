/*
 * Starts a program with its output and error streams sent to two temporary files, waits for it to
 * end, then reads and deletes both files. Using files instead of pipes lets the program write any
 * amount without blocking while the parent waits.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace testing_support {
namespace {

std::string ReadAndRemove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return text;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& workingDir) {
  // mkstemp fills in the X's in place, so the names must be writable arrays.
  char outName[] = "/tmp/run_program_out_XXXXXX";
  char errName[] = "/tmp/run_program_err_XXXXXX";
  int outFd = ::mkstemp(outName);
  int errFd = ::mkstemp(errName);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Only the child changes folder; the test process stays where it is.
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  std::vector<char*> argv;
  // The pointers borrow from arguments, which outlives the spawn.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  ProgramRun run;
  pid_t pid = 0;
  // A program that cannot be started leaves exitCode at -1, as does one ended by a signal.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(outFd);
  ::close(errFd);
  run.standardOutput = ReadAndRemove(outName);
  run.standardError = ReadAndRemove(errName);
  return run;
}

}  // namespace testing_support
