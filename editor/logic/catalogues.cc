/*
 * Copies the language table into lists, checks names meant as path parts, and joins the parts of a
 * resource file's path.
 */
#include "editor/logic/catalogues.h"

namespace editor {

text::TextList LanguageEntries() { return text::TextList(LanguageTable.begin(), LanguageTable.end()); }

text::TextList LanguageNames() {
  text::TextList names;
  // Keeps the part before the equals sign: "Arabic=1256" gives "Arabic".
  for (std::string_view entry : LanguageTable) names.emplace_back(entry.substr(0, entry.find('=')));
  return names;
}

bool IsPlainPathPart(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string ResourceFilePath(std::string_view appDir, std::string_view language, std::string_view name) {
  // For example, "app/", "Czech" and "vltrcInsp" give "app/Czech/vltrcInsp.XML".
  std::string path(appDir);
  path.append(language).append("/").append(name).append(".XML");
  return path;
}

}  // namespace editor
