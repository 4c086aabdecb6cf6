#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/failures.h"
#include "platform/file_targets.h"

namespace platform {
namespace {

// The error number comes in as a parameter because AbsolutePath may call getcwd, which can change
// errno before the text is made.
std::string CannotOpen(const std::string& path, int errnum) {
  return "Cannot open file \"" + AbsolutePath(path) + "\". " + SystemErrorText(errnum);
}

std::string CannotCreate(const std::string& path, int errnum) {
  return "Cannot create file \"" + AbsolutePath(path) + "\". " + SystemErrorText(errnum);
}

std::string NotRegular(mode_t mode) { return std::string("It is not a regular file (") + FileKindName(mode) + ")"; }

constexpr const char* kStreamWriteError = "Stream write error";

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded (it can report a late write error).
  bool Close() {
    int fd = fd_;
    // Cleared before the close so that the destructor cannot close the same number again, which
    // might by then belong to another file.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

// Writes everything, going on after short writes; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Zero bytes taken from a non-empty request would repeat forever, so it is treated as a full
    // disk.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

namespace {

// A temporary file outside the target's folder, already unlinked: it vanishes with
// its descriptor. -1 when none can be made.
int AnonymousTemporaryFile() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base && *base ? base : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/.pk_spool.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.data());
  return fd;
}

}  // namespace

// Works without asking the file system about the path, so symbolic links stay unresolved and the
// file need not exist. /a/./b//../c/ gives /a/c/, and ".." at the root is dropped. If the current
// folder cannot be found, a relative path comes back unchanged.
std::string AbsolutePath(std::string_view path) {
  if (path.empty()) return std::string();
  std::string joined;
  if (path.front() != '/') {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return std::string(path);
      buffer.resize(buffer.size() * 2);
    }
    joined = buffer.data();
    joined += '/';
  }
  joined += path;

  // Fold ".", ".." and repeated slashes by text.
  std::vector<std::string_view> parts;
  // The parts are views into joined, which must stay unchanged until result is built.
  std::string_view rest(joined);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  if (result.empty()) result = "/";
  if (joined.back() == '/' && result != "/") result += '/';
  return result;
}

std::string SystemErrorText(int errnum) {
  std::string text = std::strerror(errnum);
  while (!text.empty()) {
    char last = text.back();
    if (last == ' ' || last == '\t' || last == '\r' || last == '\n' || last == '.') {
      text.pop_back();
    } else {
      break;
    }
  }
  return text;
}

// Follows symbolic links and accepts devices and pipes too; a stat that fails for whatever reason
// counts as no file.
bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

InputFile::InputFile(const std::string& path, InputKinds kinds) : path_(path) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) throw EFOpenError(CannotOpen(path, errno));
  struct stat info;
  int failure = ::fstat(fd_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (failure != 0) {
    ::close(fd_);
    throw EFOpenError(CannotOpen(path, failure));
  }
  if (!S_ISREG(info.st_mode) && kinds == InputKinds::RegularFilesOnly) {
    ::close(fd_);
    throw EFOpenError("Cannot open file \"" + AbsolutePath(path) + "\". " + NotRegular(info.st_mode));
  }
  // Reads wait for data again, as on any file opened the ordinary way.
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  // Files in /proc and pipes report 0: they are read to their end all the same.
  if (S_ISREG(info.st_mode) && info.st_size > 0) sizeHint_ = static_cast<std::size_t>(info.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

void InputFile::FailRead() const {
  throw EReadError("Cannot read file \"" + AbsolutePath(path_) + "\". " + SystemErrorText(errno));
}

// May return fewer bytes than asked for; 0 for a non-zero count means the end of the file.
std::size_t InputFile::Read(char* into, std::size_t count) {
  for (;;) {
    ssize_t got = ::read(fd_, into, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) FailRead();
  }
}

// Leaves the position used by Read alone, and comes back short only at the end of the file.
std::size_t InputFile::ReadAt(std::size_t offset, char* into, std::size_t count) const {
  std::size_t filled = 0;
  while (filled < count) {
    ssize_t got = ::pread(fd_, into + filled, count - filled, static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      FailRead();
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

void ReadWholeFile(const std::string& path, std::string& bytes) {
  InputFile file(path);
  // One allocation for a regular file; the extra byte lets the final read see the end.
  bytes.clear();
  std::size_t expected = file.SizeHint();
  bytes.resize(expected > 0 ? expected + 1 : 65536);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    std::size_t got = file.Read(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  // O_TRUNC drops the old content at once, so a write that fails later leaves a partial file.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) throw EFCreateError(CannotCreate(path, errno));
  if (!WriteAll(file.get(), bytes) || !file.Close()) throw EWriteError(kStreamWriteError);
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
  if (!FollowLinks(path, target_)) throw EFCreateError(CannotCreate(path, errno));

  // A folder under the target's name would otherwise be reported as a failed rename.
  struct stat existing;
  bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw EFCreateError(CannotCreate(path, EISDIR));
  if (exists && !S_ISREG(existing.st_mode)) {
    throw EFCreateError("Cannot create file \"" + AbsolutePath(path) + "\". " + NotRegular(existing.st_mode));
  }
  // A rename would replace a file the user may not write: ask the file itself, as a
  // plain write would. The descriptor serves a write in place, should that be needed.
  if (exists) {
    inPlaceFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (inPlaceFd_ < 0) throw EFCreateError(CannotCreate(path, errno));
  }

  std::string pattern = TemporaryPattern(target_);
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) {
    int errnum = errno;
    // No temporary file may go beside a file the user may write: write that in place.
    if (inPlaceFd_ >= 0 && (errnum == EACCES || errnum == EPERM || errnum == EROFS)) fd_ = AnonymousTemporaryFile();
    if (fd_ < 0) {
      if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
      inPlaceFd_ = -1;
      throw EFCreateError(CannotCreate(path, errnum));
    }
    return;
  }
  tempPath_ = temp.data();
  // A file with more names than this one (hard links) is one file: a rename would
  // give this name a new file and leave the others the old text. Its new text is
  // gathered beside it all the same, made durable, then copied into it.
  if (inPlaceFd_ >= 0 && existing.st_nlink > 1) return;
  if (inPlaceFd_ >= 0) {
    ::close(inPlaceFd_);
    inPlaceFd_ = -1;
  }

  // mkstemp makes the file 0600; give it what a plain create would, or the old file's
  // bits and, where this user may, its owner (a change of owner clears set-id bits,
  // so it comes first).
  mode_t mode = 0;
  if (exists) {
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      [[maybe_unused]] int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
    }
    mode = existing.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) FailWrite();
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void AtomicFileWriter::FailWrite() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
  inPlaceFd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  throw EWriteError(kStreamWriteError);
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || !WriteAll(fd_, bytes)) FailWrite();
  written_ += bytes.size();
  // Start the disk on what has piled up; the flush in Commit waits for it all.
  // A failure here shows again in that flush, so it is not checked.
  constexpr std::size_t kFlushStep = 1 << 20;
  if (!tempPath_.empty() && written_ - flushStarted_ >= kFlushStep) {
    ::sync_file_range(fd_, static_cast<off_t>(flushStarted_), static_cast<off_t>(written_ - flushStarted_),
                      SYNC_FILE_RANGE_WRITE);
    flushStarted_ = written_;
  }
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) FailWrite();
  if (inPlaceFd_ >= 0) {
    CommitInPlace();
  } else {
    int fd = std::exchange(fd_, -1);
    bool flushed = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !flushed) FailWrite();
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
      int errnum = errno;
      ::unlink(tempPath_.c_str());
      tempPath_.clear();
      throw EFCreateError(CannotCreate(path_, errnum));
    }
    tempPath_.clear();
    // The rename itself lasts once the folder is on the disk too.
    int folder = ::open(FolderPart(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  RemoveStaleTemporaries(target_);
}

bool AtomicFileWriter::CopyIntoTarget(std::size_t from, std::size_t to) {
  std::vector<char> block(std::min<std::size_t>(1 << 20, std::max<std::size_t>(to - from, 1)));
  for (std::size_t copied = from; copied < to;) {
    ssize_t got = ::pread(fd_, block.data(), std::min(block.size(), to - copied), static_cast<off_t>(copied));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    std::string_view piece(block.data(), static_cast<std::size_t>(got));
    for (std::size_t done = 0; done < piece.size();) {
      ssize_t put = ::pwrite(inPlaceFd_, piece.data() + done, piece.size() - done, static_cast<off_t>(copied + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    copied += piece.size();
  }
  return true;
}

// The gathered bytes over the file, without leaving it half written where the disk
// can say no in time:
//  1. The gathered copy is flushed first, where it is a file beside the target:
//     it is whole on the disk before the target's first byte changes.
//  2. The part beyond the old length goes first and is flushed: it is the only
//     part that asks the disk for room (a full disk, a quota). When that fails,
//     the file is cut back to its old length, its old text whole.
//  3. The rest goes over the old blocks, which asks for no room, then the file is
//     cut to the new length and flushed.
// Should step 3 fail all the same (an I/O error, a file system that copies blocks
// on writing), the file holds parts of both texts: the gathered copy beside it is
// kept then, and the message names it.
void AtomicFileWriter::CommitInPlace() {
  if (!tempPath_.empty() && ::fsync(fd_) != 0) FailWrite();
  struct stat info;
  if (::fstat(inPlaceFd_, &info) != 0) FailWrite();
  const std::size_t oldSize = static_cast<std::size_t>(info.st_size);
  if (written_ > oldSize && (!CopyIntoTarget(oldSize, written_) || ::fdatasync(inPlaceFd_) != 0)) {
    int errnum = errno;
    [[maybe_unused]] int ignored = ::ftruncate(inPlaceFd_, static_cast<off_t>(oldSize));
    errno = errnum;
    FailWrite();
  }
  if (!CopyIntoTarget(0, std::min(oldSize, written_)) || ::ftruncate(inPlaceFd_, static_cast<off_t>(written_)) != 0 ||
      ::fsync(inPlaceFd_) != 0) {
    FailPartWritten();
  }
  int target = std::exchange(inPlaceFd_, -1);
  ::close(std::exchange(fd_, -1));
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  if (::close(target) != 0) FailPartWritten();
}

void AtomicFileWriter::FailPartWritten() {
  std::string message =
      std::string(kStreamWriteError) + ". \"" + AbsolutePath(path_) + "\" may hold parts of its old text";
  if (!tempPath_.empty()) message += "; the whole new text is in \"" + AbsolutePath(tempPath_) + "\"";
  tempPath_.clear();  // kept
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (inPlaceFd_ >= 0) ::close(std::exchange(inPlaceFd_, -1));
  throw EWriteError(message);
}

}  // namespace platform
