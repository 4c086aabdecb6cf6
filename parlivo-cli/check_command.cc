// parlivo-cli check: the translation checks over a language pair, one line per
// finding, then a summary; exit status 1 when a finding is an error.
#include <algorithm>
#include <tuple>
#include <vector>

#include "editor/checks/table_checks.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/finding_lines.h"
#include "parlivo-cli/language_pair.h"

namespace cli {
namespace {

using editor::checks::Severity;

struct Line {
  std::string path;
  std::size_t line;
  std::string text;
  bool operator<(const Line& other) const { return std::tie(path, line) < std::tie(other.path, other.line); }
};

int RunCheck(const Invocation& invocation) {
  KindSet kinds = invocation.Has("only") ? ParseKindList(invocation.Value("only")) : AllKinds();
  if (invocation.Has("skip")) {
    const KindSet skipped = ParseKindList(invocation.Value("skip"));
    for (int kind = 0; kind < editor::checks::kCheckKindCount; ++kind) kinds.kinds[kind] = kinds.kinds[kind] && !skipped.kinds[kind];
  }
  // Findings for information are asked for by name, or all at once.
  const KindSet named = invocation.Has("only") ? ParseKindList(invocation.Value("only")) : KindSet{};
  const bool information = invocation.Has("information");
  LanguagePair pair(invocation.DirPrefix(), invocation.arguments[0], invocation.arguments[1]);
  std::vector<Line> lines;
  std::size_t errors = 0, warnings = 0, notes = 0;
  for (const editor::checks::RowFindings& row : editor::checks::CheckTable(pair.Table())) {
    const LanguagePair::Place place = pair.PlaceOf(row.resFile, row.resId);
    for (const editor::checks::Finding& finding : row.findings) {
      if (!kinds.Has(finding.kind)) continue;
      if (finding.severity == Severity::Information && !information && !named.Has(finding.kind)) continue;
      (finding.severity == Severity::Error ? errors : finding.severity == Severity::Warning ? warnings : notes) += 1;
      lines.push_back({place.path, place.line, FindingLine(place.path, place.line, row.resId, finding)});
    }
  }
  std::stable_sort(lines.begin(), lines.end());
  for (const Line& line : lines) invocation.out << line.text << "\n";
  if (!invocation.Has("quiet")) {
    invocation.out << pair.Translated() << " against " << pair.Original() << ": " << pair.Table().RowCount()
                   << " strings, " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
                   << (warnings == 1 ? " warning" : " warnings");
    if (notes > 0) invocation.out << ", " << notes << " for information";
    invocation.out << "\n";
  }
  const bool failed = errors > 0 || (invocation.Has("strict") && warnings > 0);
  return failed ? 1 : 0;
}

constexpr OptionSpec kOptions[] = {
    {"only", "KINDS", "report only these kinds of findings (comma-separated)"},
    {"skip", "KINDS", "leave out these kinds of findings (comma-separated)"},
    {"strict", "", "exit with status 1 on warnings too"},
    {"information", "", "also report the findings for information (inconsistent)"},
    {"quiet", "", "leave out the summary line"},
};

}  // namespace

const CommandSpec& CheckCommand() {
  static const CommandSpec command{
      .name = "check",
      .summary = "check a translation against its original",
      .arguments = "ORIGINAL TRANSLATED",
      .description =
          "Checks every string of the language TRANSLATED against the same string of the\n"
          "language ORIGINAL, both read from their folders in DIR as the editor reads\n"
          "them, and prints one line per finding:\n"
          "\n"
          "  Chinese/vltrcDesgn.XML:12: error: format: dsgPageOf: the translation drops ...\n"
          "\n"
          "The line is the string's line in TRANSLATED's file, or in ORIGINAL's when the\n"
          "translation has no such string. Errors (the library would fail or show\n"
          "garbage): format, markup, and an accelerator doubled. Warnings (very likely\n"
          "wrong): accelerator, blanks, punctuation, untranslated, unchanged,\n"
          "only-in-translation, numbers, doubled-word, brackets, half-width-colon.\n"
          "Information (worth a look, often right): inconsistent, an original translated\n"
          "in more than one way, reported with --information or when --only names it.\n"
          "A summary line follows. Exit status 1 when a finding is\n"
          "an error, 0 otherwise; --strict counts warnings, never information.\n",
      .options = kOptions,
      .minArguments = 2,
      .maxArguments = 2,
      .run = RunCheck,
  };
  return command;
}

}  // namespace cli
