// Whole-file reading and writing with the system's failure kinds and texts.
//
// Messages name the file by its absolute path and end with the system's reason,
// trimmed of trailing blanks, line breaks and full stops:
//   Cannot open file "/abs/path". No such file or directory
//   Cannot create file "/abs/path". Permission denied
//   Stream write error
#pragma once

#include <cstddef>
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

// A file open for reading, for files read a part at a time. Fails to open and to
// read as ReadWholeFile does.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads on from where the last Read stopped; 0 at the end of the file.
  std::size_t Read(char* into, std::size_t count);
  // Reads from `offset` on, as much of `count` as the file holds; independent of
  // Read and safe to call from several threads at once.
  std::size_t ReadAt(std::size_t offset, char* into, std::size_t count) const;
  // The size of a regular file when opened, else 0.
  std::size_t SizeHint() const { return sizeHint_; }

 private:
  [[noreturn]] void FailRead() const;

  std::string path_;
  int fd_ = -1;
  std::size_t sizeHint_ = 0;
};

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

// The same written piece by piece, for files too large to build in memory first.
// The temporary file is created at construction (EFCreateError); Write appends
// (EWriteError); Commit flushes it to the disk and renames it over `path`
// (EWriteError, or EFCreateError when the rename fails). Until Commit succeeds,
// `path` is untouched, and a writer that fails or is destroyed uncommitted removes
// its temporary file. The disk starts writing while pieces still come, so that
// the final flush has little left to wait for.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  void Write(std::string_view bytes);
  void Commit();

 private:
  [[noreturn]] void FailWrite();

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  std::size_t written_ = 0;
  std::size_t flushStarted_ = 0;  // bytes handed to the disk so far
};

}  // namespace platform
