// The two files of a Kestrix run: the resource file read in blocks, and the unit
// written so that it replaces any previous one only once it is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace generator {

// The resource file, open for reading. Only a regular file is accepted: a device
// such as /dev/zero, a named pipe or a socket would be read without end or block,
// so it is refused with EFOpenError
//   Cannot open file "<absolute path>". It is not a regular file (a character device)
// The file is opened without blocking, so a named pipe without a writer cannot
// hang the run; a folder and a missing file fail with the system's reason.
class ResourceInput {
 public:
  explicit ResourceInput(const std::string& path);
  ResourceInput(const ResourceInput&) = delete;
  ResourceInput& operator=(const ResourceInput&) = delete;
  ~ResourceInput();

  // Reads on; 0 at the end. EReadError when reading fails.
  std::size_t Read(char* into, std::size_t count);
  // Reads from `offset` on, up to `count` bytes, apart from Read; 0 at the end.
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t count);
  // The message for a file that came out shorter when read a second time.
  std::string ChangedWhileRead() const;
  void Close();

 private:
  std::string CannotRead(const std::string& reason) const;

  std::string path_;
  int fd_ = -1;
};

// The unit being written. A regular file (or a new one) is written to a temporary
// file beside it, which Commit renames over it; until then the output is untouched,
// and a failure removes the temporary file. A symbolic link keeps pointing to the
// file, which is replaced in its own folder; a file the user may not write is
// refused as writing it would be. An existing device or named pipe (/dev/null,
// /dev/stdout) cannot be replaced and is written in place instead.
// EFCreateError when the output cannot be created, EWriteError "Stream write error"
// when a write fails.
class UnitOutput {
 public:
  explicit UnitOutput(const std::string& path);
  UnitOutput(const UnitOutput&) = delete;
  UnitOutput& operator=(const UnitOutput&) = delete;
  ~UnitOutput();

  void Write(std::string_view bytes);
  void Commit();

 private:
  std::optional<platform::AtomicFileWriter> replacement_;
  int inPlace_ = -1;  // the device or pipe written in place
};

}  // namespace generator
