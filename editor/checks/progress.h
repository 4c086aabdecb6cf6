// How far a translation has come: counts of rows, and the line the window and
// parlivo-cli show them in.
#pragma once

#include <cstddef>
#include <string>

#include "editor/checks/row_summary.h"

namespace editor::checks {

struct Progress {
  std::size_t rows = 0;
  std::size_t translated = 0;    // Translated holds a text
  std::size_t untranslated = 0;  // the original has a text, the translation none
  std::size_t withErrors = 0;    // rows with a finding of severity error
  std::size_t withWarnings = 0;  // rows with a warning other than "untranslated"

  void Add(const RowSummary& row);
  void Remove(const RowSummary& row);
  bool operator==(const Progress&) const = default;
};

// "Translated 280 of 296 (94.6 %) · 2 errors · 5 warnings". The share is cut, not
// rounded, so that 100 % means every row.
std::string ProgressText(const Progress& progress);

// "94.6 %": the share of translated rows, cut to one decimal.
std::string TranslatedShare(const Progress& progress);

}  // namespace editor::checks
