/*
 * Sends a generated unit's bytes to one of two destinations, picked once in the constructor: an
 * atomic replacement, or a descriptor opened on an existing device or pipe. Write and Commit test
 * replacement_ to follow that choice. Commit must come last, because the destructor does no more
 * than close a descriptor still open.
 */
#include "generator/unit_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failures.h"

namespace generator {
namespace {

constexpr const char* kStreamWriteError = "Stream write error";

}  // namespace

UnitOutput::UnitOutput(const std::string& path) {
  auto cannotCreate = [&path](int errnum) {
    return platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(path) + "\". " +
                                   platform::SystemErrorText(errnum));
  };
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    inPlace_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (inPlace_ < 0) throw cannotCreate(errno);
    return;
  }
  replacement_.emplace(path);
}

UnitOutput::~UnitOutput() {
  if (inPlace_ >= 0) ::close(inPlace_);
}

void UnitOutput::Write(std::string_view bytes) {
  if (replacement_) {
    replacement_->Write(bytes);
    return;
  }
  while (!bytes.empty()) {
    // A pipe may accept only part of the bytes, so the loop drops what was written and goes on.
    ssize_t written = ::write(inPlace_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw platform::EWriteError(kStreamWriteError);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void UnitOutput::Commit() {
  if (replacement_) {
    replacement_->Commit();
    return;
  }
  const int fd = inPlace_;
  // Cleared before closing, so that when a failed close throws, the destructor does not close the
  // same number again.
  inPlace_ = -1;
  if (::close(fd) != 0) throw platform::EWriteError(kStreamWriteError);
}

}  // namespace generator
