#include "editor/checks/progress.h"

namespace editor::checks {

RowSummary Summarize(StoredText translated, const Findings& findings) {
  RowSummary summary;
  summary.translated = translated && !translated->empty();
  for (const Finding& finding : findings) {
    if (finding.kind == CheckKind::Untranslated) summary.untranslated = true;
    else if (finding.severity == Severity::Error) summary.errors = true;
    else if (finding.severity == Severity::Warning) summary.warnings = true;
  }
  return summary;
}

void Progress::Add(const RowSummary& row) {
  ++rows;
  translated += row.translated;
  untranslated += row.untranslated;
  withErrors += row.errors;
  withWarnings += row.warnings;
}

void Progress::Remove(const RowSummary& row) {
  --rows;
  translated -= row.translated;
  untranslated -= row.untranslated;
  withErrors -= row.errors;
  withWarnings -= row.warnings;
}

std::string TranslatedShare(const Progress& progress) {
  const std::size_t permille = progress.rows == 0 ? 0 : progress.translated * 1000 / progress.rows;
  return std::to_string(permille / 10) + "." + std::to_string(permille % 10) + " %";
}

std::string ProgressText(const Progress& progress) {
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "Translated " + std::to_string(progress.translated) + " of " + std::to_string(progress.rows) + " (" +
         TranslatedShare(progress) + ") \u00B7 " + counted(progress.withErrors, "error", "errors") + " \u00B7 " +
         counted(progress.withWarnings, "warning", "warnings");
}

}  // namespace editor::checks
