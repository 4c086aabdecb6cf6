// Reading a gettext PO file back with GNU gettext's libgettextpo: every message
// with its msgctxt key ("ResFile/ResID"), its "#:" reference, its translation and
// whether it is fuzzy or has plural forms; obsolete messages and the header are
// left out. Texts in another charset than UTF-8 (the header's Content-Type) are
// converted to UTF-8.
#pragma once

#include <string>

#include "editor/exchange/translation_file.h"

namespace editor::exchange {

// Fails with ETranslationFileError "path:line: what" (gettext's own wording) for a
// file that gettext does not read as PO, that holds no message at all, or whose
// charset iconv does not know. The file must be a regular file (the caller checks).
TranslationFile ReadPo(const std::string& path);

}  // namespace editor::exchange
