// Failure kinds of the exchange formats, beside the platform's own (platform/failures.h).
#pragma once

#include "platform/failures.h"

namespace editor::exchange {

// A translation file that cannot be read as XLIFF or PO, or does not fit the
// language it is imported into. The message starts with "path:line: " where the
// place is known ("path: " otherwise) and says what is wrong there.
class ETranslationFileError : public platform::Exception {
 public:
  using platform::Exception::Exception;
  const char* KindName() const noexcept override { return "ETranslationFileError"; }
};

}  // namespace editor::exchange
