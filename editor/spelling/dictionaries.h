// Where the spelling dictionary of a language folder lies: the folder's name
// ("German") mapped to a hunspell dictionary ("de_DE"), looked up in the folders
// named by DICPATH (colon-separated, as hunspell itself reads it) and then in the
// system's (/usr/share/hunspell, /usr/share/myspell).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::spelling {

struct DictionaryFiles {
  std::string name;  // "de_DE"
  std::string aff;   // the two files' paths
  std::string dic;
};

// The dictionary names a language folder's name stands for, in the order tried:
// German -> de_DE; French -> fr, fr_FR; Spanish -> es, es_ES; Russian -> ru_RU;
// English -> en_US, en_GB; Italian, Portuguese, Dutch, Polish and the other
// languages Debian has hunspell dictionaries for likewise. Letter case of the folder's name does not matter; a name
// that is no language known here is tried as a dictionary name itself ("pt_BR").
std::vector<std::string> DictionaryNamesFor(std::string_view language);

// The folders searched, in order.
std::vector<std::string> DictionaryFolders();

// The first dictionary of the language whose .aff and .dic are both there; none
// when there is none.
std::optional<DictionaryFiles> FindDictionary(std::string_view language);

}  // namespace editor::spelling
