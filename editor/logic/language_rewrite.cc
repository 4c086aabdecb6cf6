/*
 * Looks at a language's resource files before they are written again. CurrentFileForm reads the
 * code page and byte-order mark they carry now, and RequireWritable throws at the first folder or
 * file that refuses writing. Neither changes a file.
 */
#include "editor/logic/language_rewrite.h"

#include <unistd.h>

#include <cerrno>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_line.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "text/text_list.h"

namespace editor {

LanguageFileForm CurrentFileForm(std::string_view appDir, std::string_view language) {
  LanguageFileForm form;
  form.codePage = text::ValueOfName(LanguageEntries(), language);
  bool first = true, allBom = true, anyFile = false;
  for (std::string_view name : ResourceFiles) {
    const std::string path = ResourceFilePath(appDir, language, name);
    if (!platform::FileExists(path)) continue;
    anyFile = true;
    const text::TextList lines = text::LoadTextList(path);
    // A file without lines counts as unmarked, so one such file turns the mark off for the whole
    // language.
    allBom = allBom && !lines.empty() && lines[0].starts_with("\xEF\xBB\xBF");
    // Only the first file found decides the code page; later ones are read for their mark alone.
    if (!first) continue;
    first = false;
    for (const text::Text& line : lines) {
      const std::size_t tag = line.find("<Resources");
      if (tag == text::Text::npos) continue;
      std::size_t position = tag + 1;
      const std::size_t attribute = line.find("CodePage=\"", tag);
      if (attribute != text::Text::npos) {
        position = attribute + 1;
        form.codePage = NextQuotedValue(line, position);
      }
      break;
    }
  }
  // allBom is still true when no file exists, so anyFile is needed to report no mark then.
  form.withBom = anyFile && allBom;
  return form;
}

void RequireWritable(std::string_view appDir, std::string_view language) {
  for (std::string_view name : ResourceFiles) {
    const std::string path = ResourceFilePath(appDir, language, name);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (const std::string& target : {folder.empty() ? std::string(".") : folder, path}) {
      // A path that does not exist yet is no refusal, so a language lacking some of its files
      // still passes.
      if (::access(target.c_str(), W_OK) != 0 && errno != ENOENT) {
        throw platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(path) + "\". " +
                                      platform::SystemErrorText(errno));
      }
    }
  }
}

}  // namespace editor
