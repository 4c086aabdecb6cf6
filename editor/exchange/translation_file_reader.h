// Opening a translation file whatever its form: XLIFF when its first character
// (after a byte-order mark and blanks) is "<", PO otherwise.
#pragma once

#include <string>

#include "editor/exchange/translation_file.h"

namespace editor::exchange {

// A missing file fails with EFOpenError; a path that is no regular file (a folder,
// a FIFO, a device) and a file that does not read as its form fails with
// ETranslationFileError before anything of it is used.
TranslationFile ReadTranslationFile(const std::string& path);

}  // namespace editor::exchange
