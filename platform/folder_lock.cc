#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// flock locks belong to the open file, not to the process: closing another
// descriptor of the same file (a save writing it in place) keeps the lock.
bool TryLock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool SameFile(int fd, const std::string& path) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

FolderLock::~FolderLock() {
  // Removed while still held, so that a process that opened it meanwhile finds, once
  // it has the lock, that its file is no longer the one named, and opens again.
  if (!created_.empty()) ::unlink(created_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::Result FolderLock::Take(const std::string& lockPath, const std::string& fallbackPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    // Another user's lock file still takes a lock when opened for reading only.
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | kFlags);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      break;
    }
    if (!TryLock(fd)) {
      int errnum = errno;
      ::close(fd);
      if (errnum == EWOULDBLOCK) return Result::kHeldElsewhere;
      break;
    }
    // The holder before us may have removed the file between our open and our lock.
    if (SameFile(fd, lockPath)) {
      fd_ = fd;
      created_ = lockPath;
      return Result::kTaken;
    }
    ::close(fd);
  }

  // No lock file can be made here (a folder the user may not write): lock the guarded
  // file itself; every editor on this folder comes to the same conclusion.
  int fd = ::open(fallbackPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Result::kUnavailable;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Result::kUnavailable;
  }
  if (!TryLock(fd)) {
    int errnum = errno;
    ::close(fd);
    return errnum == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kTaken;
}

}  // namespace platform
