// Which lock says that an editor works on a folder: one rule for the editor, which
// takes it before it reads anything, and for every tool that writes the folder's
// language files, which must leave them alone while an editor holds it.
//
// An editor keeps its table file beside itself ("Parlivo.XML" beside the program
// "Parlivo") and locks ".Parlivo.XML.lock" beside that; where no lock file can be
// made (a folder the user may not write), it locks the table file itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_lock.h"

namespace editor {

// The table file of the editor as installed, in the folder of its language folders.
inline constexpr std::string_view kTableFileName = "Parlivo.XML";

// ".Parlivo.XML.lock" beside "Parlivo.XML": the lock file of a table file.
std::string LockFileOf(std::string_view tableFile);

// Takes the lock of an editor on `tableFile`, as the editor itself takes it.
platform::FolderLock::Result TakeEditorLock(platform::FolderLock& lock, const std::string& tableFile);

// The locks of every editor that can work on the language folders in a folder, held
// while the object lives, so that no editor starts on them meanwhile either.
class LanguageFoldersLock {
 public:
  // Takes the lock of the folder's "Parlivo.XML" and of every other table file whose
  // lock file lies there (an editor started under another name), in `dirPrefix` (""
  // for the current folder, else ending with "/"). False when an editor holds one of
  // them; then none is held. A lock that cannot be had at all (no room for a lock
  // file and no table file) cannot be held by an editor either and is passed over.
  bool Take(const std::string& dirPrefix);

 private:
  std::vector<std::unique_ptr<platform::FolderLock>> locks_;
};

}  // namespace editor
