// One editor per folder: an advisory lock on a lock file, held while the object lives
// and released by the kernel when the process ends, however it ends (a crash or a
// kill leaves the file, but not the lock, behind).
#pragma once

#include <string>

namespace platform {

class FolderLock {
 public:
  enum class Result {
    kTaken,        // this process holds the lock now
    kHeldElsewhere,  // another process holds it: leave the folder alone
    kUnavailable,  // no lock can be had here (a folder the user may not write, no file
                   // to fall back on): nothing else can take one either
  };

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Releases the lock and removes the lock file this object created.
  ~FolderLock();

  // Takes the lock on `lockPath` without waiting, creating the file. Where the file
  // cannot be created, the lock is taken on `fallbackPath` itself when that is a
  // regular file (the file the lock guards). Call once.
  Result Take(const std::string& lockPath, const std::string& fallbackPath);

 private:
  int fd_ = -1;
  std::string created_;  // the lock file to remove at the end; empty for the fallback
};

}  // namespace platform
