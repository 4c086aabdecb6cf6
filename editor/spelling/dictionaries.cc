/*
 * Turns a language folder's name into candidate dictionary names and tries each in the search
 * folders until one has both of its files on disk. The environment is read again on each search,
 * while the table of names is built once.
 */
#include "editor/spelling/dictionaries.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace editor::spelling {
namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// The error_code overload makes a missing or unreachable path plain false instead of an exception,
// so the search goes on.
bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<std::string> DictionaryNamesFor(std::string_view language) {
  static const struct {
    const char* language;
    std::vector<std::string> names;
  } kLanguages[] = {
      {"german", {"de_DE"}},         {"french", {"fr", "fr_FR"}},      {"spanish", {"es", "es_ES"}},
      {"russian", {"ru_RU"}},        {"english", {"en_US", "en_GB"}},  {"italian", {"it_IT"}},
      {"portuguese", {"pt_PT", "pt_BR"}}, {"brazilian", {"pt_BR"}},    {"dutch", {"nl", "nl_NL"}},
      {"polish", {"pl_PL"}},         {"czech", {"cs_CZ"}},             {"slovak", {"sk_SK"}},
      {"swedish", {"sv_SE"}},        {"danish", {"da_DK"}},            {"norwegian", {"nb_NO"}},
      {"ukrainian", {"uk_UA"}},      {"hungarian", {"hu_HU"}},         {"turkish", {"tr_TR"}},
      {"greek", {"el_GR"}},          {"romanian", {"ro_RO"}},          {"bulgarian", {"bg_BG"}},
      {"croatian", {"hr_HR"}},       {"slovenian", {"sl_SI"}},         {"catalan", {"ca", "ca_ES"}},
  };
  // Compared with the table's names as they stand, so a new entry there must be in lower case to
  // be found.
  const std::string key = Lower(language);
  for (const auto& known : kLanguages) {
    if (key == known.language) return known.names;
  }
  // A plain name only: never a path.
  if (language.empty() || language.find_first_of("/\\.") != std::string_view::npos) return {};
  // Keeps the caller's letter case, not the lowered key: "pt_BR" must still match its file name
  // where case counts.
  return {std::string(language)};
}

std::vector<std::string> DictionaryFolders() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("DICPATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      // Without a further colon, find gives npos and the minimum takes the whole rest. "/a::/b"
      // yields "/a" and "/b": the empty entry between the colons is skipped.
      const std::size_t colon = std::min(rest.find(':'), rest.size());
      if (colon > 0) folders.emplace_back(rest.substr(0, colon));
      rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
  }
  folders.emplace_back("/usr/share/hunspell");
  folders.emplace_back("/usr/share/myspell");
  return folders;
}

std::optional<DictionaryFiles> FindDictionary(std::string_view language) {
  const std::vector<std::string> folders = DictionaryFolders();
  for (const std::string& name : DictionaryNamesFor(language)) {
    // Folders are the inner loop, so the order of names outweighs that of folders: for French,
    // "fr" in the last folder wins over "fr_FR" in the first.
    for (const std::string& folder : folders) {
      DictionaryFiles files{name, folder + "/" + name + ".aff", folder + "/" + name + ".dic"};
      if (IsRegularFile(files.aff) && IsRegularFile(files.dic)) return files;
    }
  }
  return std::nullopt;
}

}  // namespace editor::spelling
