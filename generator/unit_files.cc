#include "generator/unit_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/failures.h"

namespace generator {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

std::string CannotOpen(const std::string& path, const std::string& reason) {
  return "Cannot open file \"" + platform::AbsolutePath(path) + "\". " + reason;
}

constexpr const char* kStreamWriteError = "Stream write error";

}  // namespace

ResourceInput::ResourceInput(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw platform::EFOpenError(CannotOpen(path, platform::SystemErrorText(errno)));
  struct stat info;
  std::string refusal;
  if (::fstat(fd_, &info) != 0) {
    refusal = platform::SystemErrorText(errno);
  } else if (S_ISDIR(info.st_mode)) {
    refusal = platform::SystemErrorText(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    refusal = std::string("It is not a regular file (") + KindOf(info.st_mode) + ")";
  } else if (int flags = ::fcntl(fd_, F_GETFL); flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    refusal = platform::SystemErrorText(errno);
  }
  if (!refusal.empty()) {
    ::close(fd_);
    fd_ = -1;
    throw platform::EFOpenError(CannotOpen(path, refusal));
  }
}

ResourceInput::~ResourceInput() { Close(); }

std::size_t ResourceInput::Read(char* into, std::size_t count) {
  for (;;) {
    ssize_t got = ::read(fd_, into, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw platform::EReadError(CannotRead(platform::SystemErrorText(errno)));
  }
}

std::size_t ResourceInput::ReadAt(std::uint64_t offset, char* into, std::size_t count) {
  for (;;) {
    ssize_t got = ::pread(fd_, into, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw platform::EReadError(CannotRead(platform::SystemErrorText(errno)));
  }
}

std::string ResourceInput::ChangedWhileRead() const { return CannotRead("The file was shortened while it was read"); }

std::string ResourceInput::CannotRead(const std::string& reason) const {
  return "Cannot read file \"" + platform::AbsolutePath(path_) + "\". " + reason;
}

void ResourceInput::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

UnitOutput::UnitOutput(const std::string& path) {
  auto cannotCreate = [&path](int errnum) {
    return platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(path) + "\". " +
                                   platform::SystemErrorText(errnum));
  };
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    inPlace_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (inPlace_ < 0) throw cannotCreate(errno);
    return;
  }
  // A rename would replace a file that writing it would be refused, and a link
  // instead of the file it points to: refuse the one, and replace the other's target
  // in its own folder, so that both stay as writing in place would leave them.
  if (exists && S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0) throw cannotCreate(errno);
  struct stat link;
  if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code failure;
    const std::filesystem::path target = std::filesystem::canonical(path, failure);
    if (!failure) {
      replacement_.emplace(target.string());
      return;
    }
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
  inPlace_ = -1;
  if (::close(fd) != 0) throw platform::EWriteError(kStreamWriteError);
}

}  // namespace generator
