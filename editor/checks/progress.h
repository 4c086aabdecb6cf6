// How far a translation has come: counts of rows, and the line the window and
// parlivo-cli show them in.
#pragma once

#include <cstddef>
#include <string>

#include "editor/checks/row_summary.h"

namespace editor::checks {

struct Progress {
  std::size_t rows = 0;
  std::size_t translated = 0;    // Translated holds a text, neither stale nor obsolete: done
  std::size_t untranslated = 0;  // the original has a text, the translation none
  std::size_t withErrors = 0;    // rows with a finding of severity error
  std::size_t withWarnings = 0;  // rows with a warning other than "untranslated" and "stale"
  std::size_t stale = 0;         // translated against an Original that changed since
  std::size_t obsolete = 0;      // only the translation has them: not strings to translate

  // The strings to translate: the rows but the obsolete ones.
  std::size_t Strings() const { return rows - obsolete; }

  void Add(const RowSummary& row);
  void Remove(const RowSummary& row);
  bool operator==(const Progress&) const = default;
};

// "Translated 280 of 296 (94.6 %) · 2 errors · 5 warnings", then " · 3 stale" and
// " · 2 obsolete" when there are any. The share is cut, not rounded, so that 100 %
// means every string; obsolete rows are no strings to translate.
std::string ProgressText(const Progress& progress);

// "94.6 %": the share of strings done, cut to one decimal.
std::string TranslatedShare(const Progress& progress);

}  // namespace editor::checks
