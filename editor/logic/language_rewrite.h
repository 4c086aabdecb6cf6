// Writing a language's resource files again as they stand, for commands that change
// a few strings of a language and write it back (an import, a purge): the form its
// files have now, and whether every one of them may be written.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// The code page the files' start tag names (the first file's; the catalogue's when
// they name none) and the byte-order mark when every one of them starts with it.
struct LanguageFileForm {
  std::string codePage;
  bool withBom = false;
};
LanguageFileForm CurrentFileForm(std::string_view appDir, std::string_view language);

// Every file the export will replace must be writable, and its folder too, before
// the first one is written: the export writes file by file, and a refusal half way
// would leave the language half written. EFCreateError names the first that is not.
void RequireWritable(std::string_view appDir, std::string_view language);

}  // namespace editor
