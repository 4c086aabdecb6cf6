// Failure kinds of the translation memory, beside the platform's own.
#pragma once

#include "platform/failures.h"

namespace editor::memory {

// A TMX file or a workspace memory file that cannot be read as one. The message
// starts with "path:line: " and says what is wrong there; for a memory file of the
// table layout, which has no lines, with "path: ".
class EMemoryFileError : public platform::Exception {
 public:
  using platform::Exception::Exception;
  const char* KindName() const noexcept override { return "EMemoryFileError"; }
};

}  // namespace editor::memory
