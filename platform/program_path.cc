/*
 * Works out the path the program was started by and cuts paths into folder, file name, extension
 * and title. SetProgramPath stores the result of ProgramPathFrom in one static string, and
 * ProgramPath reads it, filling it from /proc/self/exe when it is still empty. The remaining
 * functions are pure text work and never touch the disk.
 */
#include "platform/program_path.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

std::string SelfExe() {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink writes no terminating zero, so the string is built from the returned length. Failure
  // gives -1 and ends as an empty path.
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool IsExecutableFile(const std::string& path) {
  return FileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

std::string& StoredProgramPath() {
  static std::string path;
  return path;
}

}  // namespace

std::string ProgramPathFrom(const char* argv0, const char* searchPath) {
  std::string name = argv0 ? argv0 : "";
  if (name.empty()) return SelfExe();
  // A name with a slash is not looked up on PATH, as in a shell.
  if (name.find('/') != std::string::npos) return AbsolutePath(name);

  std::string_view dirs = searchPath ? searchPath : "";
  while (true) {
    // Without a colon, substr takes the whole rest and the loop ends after this entry.
    // "/bin::/usr" tries "/bin", "." and "/usr"; a null or empty PATH still tries "." once.
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";  // an empty PATH entry means the current folder
    std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return AbsolutePath(candidate);
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return SelfExe();
}

void SetProgramPath(const char* argv0) { StoredProgramPath() = ProgramPathFrom(argv0, std::getenv("PATH")); }

std::string ProgramPath() {
  if (StoredProgramPath().empty()) StoredProgramPath() = SelfExe();
  return StoredProgramPath();
}

std::string FileNameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string WithExtension(std::string_view path, std::string_view extension) {
  std::size_t slash = path.rfind('/');
  std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  std::string result(path);
  // A dot in a folder name is no extension: in "/opt.d/Parlivo" the dot is at 4 and the name
  // starts at 7, so the extension is appended.
  if (dot != std::string_view::npos && dot >= start) result.resize(dot);
  result += extension;
  return result;
}

std::string ApplicationTitle(std::string_view programFileName) {
  std::string title(programFileName.substr(0, programFileName.find('.')));
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (std::size_t i = 1; i < title.size(); ++i) {
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  }
  return title;
}

}  // namespace platform
