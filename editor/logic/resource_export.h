// Export: the target language's resource files written from the working table, one
// file per ResFile value, each holding the rows of that file in key order with the
// Translated column as the texts and the language's code page in the start tag.
#pragma once

#include <string>
#include <string_view>

namespace editor {

class TResourceTable;

// Sets the key order, switches the filter off (it stays off), walks the table and
// writes `appDir`/`language`/<ResFile>.XML for each file, with a byte-order mark when
// `withBom`. `codePage` is written into the Resources tag as it is (empty for a
// language outside the catalogue). The views are suspended for the walk and resumed
// also on failure; files written before a failing one stay written. A language or a
// ResFile that is no plain name (empty, ".", "..", holding "/") fails with
// EFCreateError before anything is written under it.
void ExportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language,
                    std::string_view codePage, bool withBom);

}  // namespace editor
