// Whole-file reading and writing with the system's failure kinds and texts.
//
// Messages name the file by its absolute path and end with the system's reason,
// trimmed of trailing blanks, line breaks and full stops:
//   Cannot open file "/abs/path". No such file or directory
//   Cannot create file "/abs/path". Permission denied
//   Stream write error
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `path` made absolute against the current folder, "." and ".." folded away by
// text alone (symbolic links are not resolved). An empty path stays empty.
std::string AbsolutePath(std::string_view path);

// strerror(errnum) without trailing blanks, line breaks and full stops.
std::string SystemErrorText(int errnum);

// True when `path` names something that can be read as a file: it exists and is
// not a folder.
bool FileExists(const std::string& path);

// All bytes of the file. EFOpenError when it cannot be opened (missing, a folder,
// access denied), EReadError when reading fails part-way.
std::string ReadWholeFile(const std::string& path);

// Creates the file or empties an existing one, then writes `bytes` in one piece.
// EFCreateError when it cannot be created (an existing file is then untouched);
// EWriteError "Stream write error" when the write fails or comes out short, in which
// case the file keeps what was written.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes `bytes` to a temporary file in the target's folder, flushes it and renames
// it over `path`, so that a failed or interrupted write leaves any previous file
// whole and no partial file under the real name. An existing file's permission bits
// are kept. Failures as for WriteWholeFile; the temporary file is removed on failure.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
