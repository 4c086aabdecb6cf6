// What the platform's tests share: a scratch folder per test, the message of a
// failure, and running a piece of a test as an ordinary user.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace platform_tests {

// A fresh folder for each test (`name` and the process id under the tests'
// temporary folder), open to every user, removed afterwards whatever modes a test
// left on it and its subfolders.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(const std::string& name)
      : dir_(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {}
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
  }
  void TearDown() override {
    namespace fs = std::filesystem;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (fs::is_directory(entry.symlink_status())) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// The message of the `Failure` that `action` raises, or "(nothing raised)".
template <typename Failure, typename Action>
std::string MessageOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.Message();
  }
  return "(nothing raised)";
}

// Protections show only below root, who writes where nobody else may: the pieces of
// a test about them run as the tests' own user, or as "nobody" under root.

constexpr uid_t kNobody = 65534;

// The user AsOrdinaryUser runs as, for giving it the test's files.
inline uid_t OrdinaryUser() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
inline gid_t OrdinaryGroup() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

// `action` in a child process; returns what it returned, or the message of what it
// raised, or a note on how the child failed.
inline std::string InChild(const std::function<std::string()>& action) {
  int ends[2];
  if (::pipe(ends) != 0) return "(no pipe)";
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t child = ::fork();
  if (child < 0) return "(no fork)";
  if (child == 0) {
    ::close(ends[0]);
    std::string result;
    try {
      result = action();
    } catch (const std::exception& failure) {
      result = failure.what();
    }
    for (std::size_t done = 0; done < result.size();) {
      ssize_t put = ::write(ends[1], result.data() + done, result.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);  // no test framework, no leak check: the parent reports
  }
  ::close(ends[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) break;
    result.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "(the child died) " + result;
  return result;
}

// `action` in a child process under OrdinaryUser(), as InChild runs it.
inline std::string AsOrdinaryUser(const std::function<std::string()>& action) {
  return InChild([&]() -> std::string {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      return "(cannot become nobody)";
    }
    return action();
  });
}

}  // namespace platform_tests
