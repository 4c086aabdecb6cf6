// parlivo-cli check: the translation checks over a language pair, one line per
// finding, then a summary; exit status 1 when a finding is an error.
#include <algorithm>
#include <tuple>
#include <vector>

#include "editor/checks/table_checks.h"
#include "editor/spelling/speller.h"
#include "editor/spelling/table_spelling.h"
#include "editor/source_record/source_follow.h"
#include "editor/table/stored_text.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/finding_lines.h"
#include "parlivo-cli/language_pair.h"

namespace cli {
namespace {

using editor::checks::Severity;

// One finding, ready to print, with its sort key. The text is left out of the comparison, so two
// findings at the same path and line count as equal and their order is left to the sort.
struct Line {
  std::string path;
  std::size_t line;
  std::string text;
  bool operator<(const Line& other) const { return std::tie(path, line) < std::tie(other.path, other.line); }
};

// The spelling findings' lines; the number of them. A language without a
// dictionary is said once on standard error, as is a personal word list that
// cannot be read.
std::size_t CheckSpelling(const Invocation& invocation, LanguagePair& pair, std::vector<Line>& lines) {
  const auto speller = editor::spelling::Speller::ForLanguage(pair.Translated(), invocation.DirPrefix());
  // Without a speller the count is 0 and the run goes on: a missing dictionary does not change the
  // exit status.
  if (!speller) {
    invocation.err << "parlivo-cli check: no spelling dictionary for " << pair.Translated() << ": its spelling is not checked\n";
    return 0;
  }
  for (const std::string& trouble : speller->PersonalTrouble()) {
    invocation.err << "parlivo-cli check: " << trouble << "\n";
  }
  std::size_t count = 0;
  for (const editor::checks::RowFindings& row : editor::spelling::CheckTableSpelling(pair.Table(), *speller)) {
    // Looked up once per row, since all findings of a row share the place of its string.
    const LanguagePair::Place place = pair.PlaceOf(row.resFile, row.resId);
    for (const editor::checks::Finding& finding : row.findings) {
      // These lines join those of the table checks and are sorted with them, but only the returned
      // count tells of them: they enter neither the error nor the warning total, so unknown words
      // cannot fail the run, even with --strict.
      lines.push_back({place.path, place.line, FindingLine(place.path, place.line, row.resId, finding)});
      ++count;
    }
  }
  return count;
}

// Collects the findings of the table checks, then those of the spelling check, into one list,
// sorts it by place and prints it. Both filters act before anything is counted, so the totals and
// the exit status speak only of findings that were printed.
int RunCheck(const Invocation& invocation) {
  // --only sets the starting set and --skip takes away from it, so a kind named in both is left
  // out: "--only format,markup --skip markup" leaves format alone.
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
  std::size_t errors = 0, warnings = 0, untranslated = 0, notes = 0;
  const editor::sources::Offers offers(pair.Table(), *pair.Sources());
  for (editor::checks::RowFindings& row : editor::checks::CheckTable(pair.Table(), pair.Sources())) {
    const LanguagePair::Place place = pair.PlaceOf(row.resFile, row.resId);
    for (editor::checks::Finding& finding : row.findings) {
      // A finding dropped here is not counted either: with --skip format, a format error no longer
      // leads to exit status 1.
      if (!kinds.Has(finding.kind)) continue;
      if (finding.severity == Severity::Information && !information && !named.Has(finding.kind)) continue;
      if (finding.kind == editor::checks::CheckKind::Untranslated) {
        // A translation made for this very original, under a string that changed or went.
        if (const auto offer = offers.For(pair.Table().ViewRowId(row.position))) {
          // Added before FindingLine builds the output line below, or it would not be printed. An
          // offer from a.XML with id dsgOk and translation "Gut" adds: ; translated before as
          // a.XML/dsgOk: "Gut".
          finding.message += "; translated before as " + offer->file + "/" + offer->id + ": \"" + offer->translation + "\"";
        }
      }
      (finding.severity == Severity::Error ? errors : finding.severity == Severity::Warning ? warnings : notes) += 1;
      // Adds 0 or 1 on top of the severity count above, not in place of it; the summary names this
      // number as a part of the warnings.
      untranslated += finding.kind == editor::checks::CheckKind::Untranslated;
      lines.push_back({place.path, place.line, FindingLine(place.path, place.line, row.resId, finding)});
    }
  }
  std::size_t unknownWords = 0;
  // The spelling check has to be asked for: a plain run skips it although kinds starts out full.
  // The next test lets --skip spelling win over --spelling.
  const bool spelling = invocation.Has("spelling") || (invocation.Has("only") && kinds.Has(editor::checks::CheckKind::Spelling));
  if (spelling && kinds.Has(editor::checks::CheckKind::Spelling)) {
    unknownWords = CheckSpelling(invocation, pair, lines);
  }
  // Stable, so that findings at one place keep the order in which they were added: table checks
  // first, then spelling.
  std::stable_sort(lines.begin(), lines.end());
  for (const Line& line : lines) invocation.out << line.text << "\n";
  if (!invocation.Has("quiet")) {
    // RowCount is the size of the whole table, whatever --only and --skip leave out.
    invocation.out << pair.Translated() << " against " << pair.Original() << ": " << pair.Table().RowCount()
                   << " strings, " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
                   << (warnings == 1 ? " warning" : " warnings");
    // stats counts strings, and leaves the untranslated ones out of its warnings:
    // say what these are, so that the two totals can be told apart.
    if (errors + warnings > 0) {
      // With 1 error and 3 warnings, 2 of them untranslated, the line reads "1 error, 3 warnings
      // (each finding counted; 2 of the warnings: untranslated)".
      invocation.out << " (each finding counted";
      if (untranslated > 0) invocation.out << "; " << untranslated << " of the warnings: untranslated";
      invocation.out << ")";
    }
    if (spelling) invocation.out << ", " << unknownWords << (unknownWords == 1 ? " unknown word" : " unknown words");
    if (notes > 0) invocation.out << ", " << notes << " for information";
    invocation.out << "\n";
  }
  // Two warnings and no error give 0, or 1 with --strict. Notes and unknown words play no part.
  const bool failed = errors > 0 || (invocation.Has("strict") && warnings > 0);
  return failed ? 1 : 0;
}

// The names are the keys RunCheck hands to Has and Value, so a rename must be made in both places.
// Those with KINDS are read through ParseKindList.
constexpr OptionSpec kOptions[] = {
    {"only", "KINDS", "report only these kinds of findings (comma-separated)"},
    {"skip", "KINDS", "leave out these kinds of findings (comma-separated)"},
    {"strict", "", "exit with status 1 on warnings too"},
    {"information", "", "also report the findings for information (inconsistent)"},
    {"quiet", "", "leave out the summary line"},
    {"spelling", "", "also check the spelling of the translation (findings of severity info)"},
};

}  // namespace

// The specification is built on the first call and lives until the program ends, so the reference
// stays valid. RunCheck reads arguments[0] and arguments[1] without testing the count and so
// depends on both limits being 2.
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
          "only-in-translation (also named obsolete: the original lost the string),\n"
          "stale (the original changed since the translation was made against it, as\n"
          "TRANSLATED/.parlivo-sources records; --only stale lists the strings to review),\n"
          "numbers, doubled-word, brackets, half-width-colon. Information (worth a look,\n"
          "often right): inconsistent, an original translated in more than one way,\n"
          "reported with --information or when --only names it. A summary line follows;\n"
          "it counts findings, so a string with two findings counts twice (\"stats\"\n"
          "counts strings). Exit status 1 when a finding is an error, 0 otherwise;\n"
          "--strict counts warnings, never information.\n"
          "\n"
          "With --spelling (or --only spelling), the words of each translation that the\n"
          "language's hunspell dictionary does not know are listed as information\n"
          "(kind spelling), leaving out Format items, accelerators, identifiers and the\n"
          "words of the original. German, French, Spanish, Russian and English folders\n"
          "use de_DE, fr, es_ES, ru_RU and en_US, looked for in DICPATH and\n"
          "/usr/share/hunspell; DIR/<language>/words.txt holds the translator's own\n"
          "words, one a line.\n",
      .options = kOptions,
      .minArguments = 2,
      .maxArguments = 2,
      .run = RunCheck,
  };
  return command;
}

}  // namespace cli
