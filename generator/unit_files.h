// The unit file of a Kestrix run, written so that it replaces any previous one only
// once it is whole. (The resource file is read through platform::InputFile, which
// refuses anything but a regular file.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace generator {

// The unit being written. A regular file (or a new one) is written through
// platform::AtomicFileWriter: a temporary file beside it, renamed over it at Commit,
// so that until then the output is untouched (a link keeps pointing to its target,
// which is replaced in its own folder; a file the user may not write is refused as
// writing it would be). An existing device or named pipe (/dev/null, /dev/stdout)
// cannot be replaced and is written in place instead.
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
