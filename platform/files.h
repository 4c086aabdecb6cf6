// Whole-file reading and writing with the system's failure kinds and texts.
//
// Messages name the file by its absolute path and end with the system's reason,
// trimmed of trailing blanks, line breaks and full stops:
//   Cannot open file "/abs/path". No such file or directory
//   Cannot create file "/abs/path". Permission denied
//   Stream write error
//
// Inputs are opened without waiting (a named pipe with no writer does not hold the
// open) and looked at before anything is read: a folder is refused with "Is a
// directory", anything else that is not a regular file (a pipe, a device such as
// /dev/zero, a socket) with
//   Cannot open file "/abs/path". It is not a regular file (a named pipe)
// so that reading ends, and its memory is bounded by the file's size. A caller that
// means to take a stream asks for it with InputKinds::AlsoStreams and bounds it itself.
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

// What an input may be. Regular files only, unless a caller takes streams (pipes and
// character devices) on purpose; a folder is never an input.
enum class InputKinds { RegularFilesOnly, AlsoStreams };

// All bytes of the regular file. EFOpenError when it cannot be opened (missing, a
// folder, not a regular file, access denied), EReadError when reading fails part-way.
std::string ReadWholeFile(const std::string& path);
// The same into `bytes`, whose room is used again: what it held is replaced.
void ReadWholeFile(const std::string& path, std::string& bytes);

// A file open for reading, for files read a part at a time. Fails to open and to
// read as ReadWholeFile does. With AlsoStreams a pipe or a device is opened too,
// in blocking mode once it is open, and read until its end: the caller bounds it.
// (A named pipe that no writer has opened yet reads as empty.)
class InputFile {
 public:
  explicit InputFile(const std::string& path, InputKinds kinds = InputKinds::RegularFilesOnly);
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

// Writes all of `bytes` to the open descriptor `fd`, going on after short writes and
// interruptions (EINTR). False with errno set when the system refuses; a write that
// makes no progress counts as a full disk (ENOSPC).
bool WriteAll(int fd, std::string_view bytes);

// Creates the file or empties an existing one, then writes `bytes` in one piece.
// EFCreateError when it cannot be created (an existing file is then untouched);
// EWriteError "Stream write error" when the write fails or comes out short, in which
// case the file keeps what was written.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes `bytes` to a temporary file in the target's folder, flushes it and renames
// it over `path`, so that a failed or interrupted write leaves any previous file
// whole and no partial file under the real name. An existing file's permission bits
// (and, where the user may set it, its owner) are kept. Failures as for
// WriteWholeFile; the temporary file is removed on failure.
//
// The target is what `path` names after its symbolic links are followed: the file a
// link points to is replaced in its own folder, and the link stays. An existing
// target is refused as writing it in place would refuse it: EFCreateError with
// "Permission denied" for a file the user may not write (whatever its folder
// allows), "It is not a regular file (...)" for a pipe or a device. A writable
// file in a folder the user may not write in, where no temporary file can go, is
// written in place instead: the bytes gather in a temporary file elsewhere (TMPDIR
// or /tmp) and are copied over the file at the end, then flushed.
// A target that has more names than one (hard links) is not renamed over either,
// which would part it from its other names: the bytes gather in a temporary file
// beside it, are flushed, and are then copied into it, its growth first and
// flushed, so that a full disk fails before the old text is touched and leaves it
// whole. Should the copy fail after that, the message says that the file may hold
// parts of both texts and names the temporary file, which is kept, as the new
// text's whole copy.
// After a successful replace, temporary files of the target's that an earlier,
// killed save left behind (older than this process) are removed.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// The same written piece by piece, for files too large to build in memory first.
// The temporary file is created at construction (EFCreateError); Write appends
// (EWriteError); Commit flushes it to the disk and renames it over `path`
// (EWriteError, or EFCreateError when the rename fails). Until Commit succeeds,
// `path` is untouched, and a writer that fails or is destroyed uncommitted removes
// its temporary file. The disk starts writing while pieces still come, so that
// the final flush has little left to wait for. Links, protections and the in-place
// fallback as for ReplaceFileAtomically.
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
  [[noreturn]] void FailPartWritten();
  void CommitInPlace();
  // Copies bytes [from, to) of the gathered copy to the same place in the target.
  bool CopyIntoTarget(std::size_t from, std::size_t to);

  std::string path_;      // as the caller named it, for messages
  std::string target_;    // the file replaced, links followed
  std::string tempPath_;  // the temporary file beside the target, while it exists
  int fd_ = -1;           // where the pieces go: the temporary file beside the target or elsewhere
  int inPlaceFd_ = -1;    // the target itself, open for writing, when it is written in place
                          // (no room for a temporary beside it, or more names than one)
  std::size_t written_ = 0;
  std::size_t flushStarted_ = 0;  // bytes handed to the disk so far
};

}  // namespace platform
