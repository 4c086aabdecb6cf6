// Which language each text column of the working table holds, so that choosing
// another language for a column empties it before the import (the strings the new
// language lacks then read as untranslated, and Save cannot write one language's
// texts into another's files), while choosing the same language again merges.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "editor/logic/resource_import.h"

namespace editor {

class ColumnLanguages {
 public:
  // What a column holds when nothing was imported in this run: the language the
  // settings name for it. An empty name means not known; a column of unknown
  // language is merged into, as it always was.
  void Assume(std::string_view column, std::string_view language);
  // How to import `language` into `column`.
  ImportOptions OptionsFor(std::string_view column, std::string_view language) const;
  // After an import, also one that failed part-way: the column holds the language
  // once anything of it reached the column.
  void Imported(std::string_view column, std::string_view language, const ImportReport& report);
  std::string Held(std::string_view column) const;

 private:
  std::map<std::string, std::string, std::less<>> held_;
};

}  // namespace editor
