// Reading XLIFF 1.0, 1.1 and 1.2 back: every <trans-unit> of every <file>, in
// groups too, with its key (a gettext msgctxt context "ResFile/ResID" as converters
// from PO keep it; else the file's original without folder and ".XML" and the
// unit's resname or else its id), its location context and its target. A target is
// taken as still to be reviewed (fuzzy) when it is not approved ("no") or its state
// is "new" or one of the "needs-..." states. Units marked translate="no" and
// <bin-unit>s are left out; units inside a gettext plural group are marked plural.
#pragma once

#include <string>
#include <string_view>

#include "editor/exchange/translation_file.h"

namespace editor::exchange {

// `bytes` is the file's content, `path` names it in messages. A document that is
// not well-formed XML, not XLIFF, of XLIFF 2, or lacks what XLIFF 1.2 requires
// (a file's original, a unit's id and source) fails with ETranslationFileError
// "path:line: what".
TranslationFile ReadXliff(const std::string& path, std::string_view bytes);

}  // namespace editor::exchange
