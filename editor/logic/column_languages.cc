/*
 * Remembers a language name per column and turns it into import options; Imported records what the
 * next OptionsFor compares against.
 */
#include "editor/logic/column_languages.h"

namespace editor {

void ColumnLanguages::Assume(std::string_view column, std::string_view language) {
  held_[std::string(column)] = std::string(language);
}

std::string ColumnLanguages::Held(std::string_view column) const {
  auto found = held_.find(column);
  return found == held_.end() ? std::string() : found->second;
}

ImportOptions ColumnLanguages::OptionsFor(std::string_view column, std::string_view language) const {
  const std::string held = Held(column);
  ImportOptions options;
  // Names compare byte for byte: with "French" held, "German" empties the column first, while
  // "French" again, or nothing held, merges.
  options.emptyColumnFirst = !held.empty() && held != language;
  return options;
}

void ColumnLanguages::Imported(std::string_view column, std::string_view language, const ImportReport& report) {
  if (report.columnEmptied || report.filesMerged > 0) Assume(column, language);
}

}  // namespace editor
