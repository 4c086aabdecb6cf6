/*
 * Condenses a row's findings into flags, sums the flags of many rows into counts, and words those
 * counts for display. The counts can be kept current without a recount: take a row's old summary
 * out, then add its new one.
 */
#include "editor/checks/progress.h"

namespace editor::checks {

RowSummary Summarize(StoredText translated, const Findings& findings) {
  RowSummary summary;
  summary.translated = translated && !translated->empty();
  for (const Finding& finding : findings) {
    // These two kinds set their own flags and stay out of the error and warning counts, whatever
    // their severity.
    if (finding.kind == CheckKind::Untranslated) summary.untranslated = true;
    else if (finding.kind == CheckKind::Stale) summary.stale = true;
    else if (finding.severity == Severity::Error) summary.errors = true;
    else if (finding.severity == Severity::Warning) summary.warnings = true;
    // Tested apart from the chain above, so an obsolete row also counts as an error or warning by
    // its finding's severity.
    if (finding.kind == CheckKind::OnlyInTranslation) summary.obsolete = true;
  }
  return summary;
}

void Progress::Add(const RowSummary& row) {
  ++rows;
  translated += row.translated && !row.stale && !row.obsolete;
  stale += row.stale;
  obsolete += row.obsolete;
  untranslated += row.untranslated;
  withErrors += row.errors;
  withWarnings += row.warnings;
}

// Needs the very summary that was added for the row; another one would leave the counts wrong, and
// an unsigned count taken below zero wraps.
void Progress::Remove(const RowSummary& row) {
  --rows;
  translated -= row.translated && !row.stale && !row.obsolete;
  stale -= row.stale;
  obsolete -= row.obsolete;
  untranslated -= row.untranslated;
  withErrors -= row.errors;
  withWarnings -= row.warnings;
}

std::string TranslatedShare(const Progress& progress) {
  const std::size_t strings = progress.Strings();
  // Integer division cuts: 2 of 3 gives 666, shown as "66.6 %". With no strings the share is "0.0
  // %".
  const std::size_t permille = strings == 0 ? 0 : progress.translated * 1000 / strings;
  return std::to_string(permille / 10) + "." + std::to_string(permille % 10) + " %";
}

std::string ProgressText(const Progress& progress) {
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string text = "Translated " + std::to_string(progress.translated) + " of " + std::to_string(progress.Strings()) +
                     " (" + TranslatedShare(progress) + ") \u00B7 " + counted(progress.withErrors, "error", "errors") +
                     " \u00B7 " + counted(progress.withWarnings, "warning", "warnings");
  if (progress.stale) text += " \u00B7 " + std::to_string(progress.stale) + " stale";
  if (progress.obsolete) text += " \u00B7 " + std::to_string(progress.obsolete) + " obsolete";
  return text;
}

}  // namespace editor::checks
