#include "editor/logic/editor_lock.h"

#include <dirent.h>

#include <algorithm>

#include "platform/program_path.h"

namespace editor {
namespace {

constexpr std::string_view kLockSuffix = ".lock";

// The table files of the folder that an editor under another name locked at some
// time: ".Name.XML.lock" names "Name.XML". (A lock file outlives a killed editor;
// its lock does not, and taking it again is harmless.)
std::vector<std::string> TableFilesOfLockFiles(const std::string& dirPrefix) {
  std::vector<std::string> tables;
  DIR* listing = ::opendir(dirPrefix.empty() ? "." : dirPrefix.c_str());
  if (listing == nullptr) return tables;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= 1 + kLockSuffix.size() || name.front() != '.' || !name.ends_with(kLockSuffix)) continue;
    const std::string_view table = name.substr(1, name.size() - 1 - kLockSuffix.size());
    if (table.size() > 4 && table.ends_with(".XML") && table != kTableFileName) tables.emplace_back(table);
  }
  ::closedir(listing);
  std::sort(tables.begin(), tables.end());
  return tables;
}

}  // namespace

std::string LockFileOf(std::string_view tableFile) {
  return platform::FolderOf(tableFile) + "." + platform::FileNameOf(tableFile) + std::string(kLockSuffix);
}

platform::FolderLock::Result TakeEditorLock(platform::FolderLock& lock, const std::string& tableFile) {
  return lock.Take(LockFileOf(tableFile), tableFile);
}

bool LanguageFoldersLock::Take(const std::string& dirPrefix) {
  std::vector<std::string> tables{std::string(kTableFileName)};
  for (std::string& table : TableFilesOfLockFiles(dirPrefix)) tables.push_back(std::move(table));
  for (const std::string& table : tables) {
    auto lock = std::make_unique<platform::FolderLock>();
    const platform::FolderLock::Result result = TakeEditorLock(*lock, dirPrefix + table);
    if (result == platform::FolderLock::Result::kHeldElsewhere) {
      locks_.clear();
      return false;
    }
    if (result == platform::FolderLock::Result::kTaken) locks_.push_back(std::move(lock));
  }
  return true;
}

}  // namespace editor
