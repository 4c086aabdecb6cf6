// Import: one language's resource files merged into one column of the working table,
// by the key (ResFile, ResID). A string already in the table gets its column
// overwritten, any other becomes a new row; nothing is ever deleted.
#pragma once

#include <string>
#include <string_view>

namespace editor {

class TResourceTable;

// Imports one resource file into `column` ("Original" or "Translated").
//
// The file's own form decides how it is read: a file that starts with the UTF-8
// byte-order mark and is well-formed after it is converted as a whole; any other file
// is read as raw lines and each identifier and value is converted from UTF-8 on its
// own (a value that is not well-formed becomes an empty text). Scanning starts after
// the first line that contains "Resources". The table's filter is switched off first.
// A missing file fails with EFOpenError.
void LoadResourceFile(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                      std::string_view column);

// Imports the four resource files of `language` (found beside the program in
// `appDir`) into `column`, in catalogue order, with the table's views suspended
// and resumed again whether the import succeeds or fails. A name that is no plain
// folder name (empty, ".", "..", holding "/") fails with EFOpenError before any
// file is read.
void ImportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language,
                    std::string_view column);

}  // namespace editor
