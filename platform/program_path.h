// The running program's own path, from which both programs derive their folder,
// their title and the paths of the editor's table and settings files.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path the program was started by: `argv0` made absolute, looked up on
// `searchPath` (the PATH variable) when it holds no "/", not resolved through
// symbolic links, so that a link placed in another folder works on that folder.
// Falls back to /proc/self/exe when argv0 is empty or cannot be found.
std::string ProgramPathFrom(const char* argv0, const char* searchPath);

// Set once at start-up from main's argv[0]; ProgramPath() reads it back
// (/proc/self/exe until it is set).
void SetProgramPath(const char* argv0);
std::string ProgramPath();

// The file name part after the last "/".
std::string FileNameOf(std::string_view path);
// The folder part with its trailing "/" ("" when the path has no "/").
std::string FolderOf(std::string_view path);

// `path` with the extension of its file name replaced by `extension` (which
// includes its dot), or with `extension` appended when the file name has none:
// "/opt/Parlivo" -> "/opt/Parlivo.XML".
std::string WithExtension(std::string_view path, std::string_view extension);

// The application title: the file name cut at its first dot, every character after
// the first in lower case ("PARLIVO.bin" -> "Parlivo").
std::string ApplicationTitle(std::string_view programFileName);

}  // namespace platform
