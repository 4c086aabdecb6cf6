/*
 * Works out which file a path really names and cleans up after replacements of it that never
 * finished. Links are followed one at a time by text until something that is not a link turns up.
 * The temporary name is built from that path's folder and name, and the cleanup recognises
 * leftovers by the same form, so the pattern and the prefix must change together.
 */
#include "platform/file_targets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

namespace platform {
namespace {

// Taken while the program loads, before main: the moment that tells a killed save's
// leftovers from files written by this run.
const std::timespec kProcessStart = [] {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool Before(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool IsTemporarySuffix(const std::string& suffix) {
  if (suffix.size() != 6) return false;
  for (char c : suffix) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace

const char* FileKindName(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "a special file";
}

std::string FolderPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FollowLinks(const std::string& path, std::string& target) {
  std::string current = path;
  // Forty links pass: hops 0 to 39 read them and hop 40 finds the end. A forty-first link leaves
  // the loop with ELOOP.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat info;
    // Any lstat failure ends the chain as success, so a missing target can still be created.
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = current;
      return true;
    }
    // One byte more than the expected length: readlink cuts silently, so only a result shorter
    // than the buffer is known to be whole.
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length;
    for (;;) {
      length = ::readlink(current.c_str(), buffer.data(), buffer.size());
      if (length < 0) return false;
      if (static_cast<std::size_t>(length) < buffer.size()) break;
      buffer.resize(buffer.size() * 2);  // the link changed meanwhile
    }
    std::string next(buffer.data(), static_cast<std::size_t>(length));
    if (next.empty()) {
      errno = ENOENT;
      return false;
    }
    // For the link "/a/b" holding "../c" this gives "/a/../c"; the ".." is left for the system to
    // resolve.
    current = next.front() == '/' ? next : FolderPart(current) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

std::string TemporaryPattern(const std::string& path) {
  return FolderPart(path) + "/." + NamePart(path) + ".XXXXXX";
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderPart(path);
  const std::string prefix = "." + NamePart(path) + ".";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    // For "notes.txt" the prefix ".notes.txt." has 11 characters, so only names of 17 go on.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!IsTemporarySuffix(name.substr(prefix.size()))) continue;
    struct stat info;
    if (::fstatat(::dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A file written at or after the start is kept, as it may belong to a save still running.
    if (!S_ISREG(info.st_mode) || info.st_uid != user || !Before(info.st_mtim, kProcessStart)) continue;
    if (::unlinkat(::dirfd(listing), name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace platform
