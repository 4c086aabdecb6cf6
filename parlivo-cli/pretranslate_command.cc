// parlivo-cli pretranslate: the untranslated strings of a language filled from the
// translation memory, written as the editor's Save writes them.
#include <array>
#include <charconv>
#include <set>

#include "editor/exchange/translation_merge.h"
#include "editor/plain_text/xml_references.h"
#include "editor/memory/memory_file.h"
#include "editor/memory/pair_memory.h"
#include "editor/memory/pretranslation.h"
#include "editor/source_record/language_record.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/language_pair.h"
#include "platform/files.h"
#include "platform/failures.h"
#include "text/utf8.h"

namespace cli {
namespace {

constexpr std::array<OptionSpec, 2> kOptions = {{
    {"fuzzy", "PERCENT", "also fill from matches at least PERCENT alike (1-99), marked for review"},
    {"dry-run", "", "report what would be filled and write nothing"},
}};

// from_chars skips no blanks and takes no plus sign, and the check of `end` refuses trailing text:
// "75" gives 75, while "75%", "+75", "0" and "100" are usage errors. Without the option the result
// is empty, which is not the same as 0.
std::optional<int> FuzzyPercent(const Invocation& invocation) {
  if (!invocation.Has("fuzzy")) return std::nullopt;
  const std::string value = invocation.Value("fuzzy");
  int percent = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), percent);
  if (error != std::errc() || end != value.data() + value.size() || percent < 1 || percent > 99) {
    throw UsageError("--fuzzy takes a percentage from 1 to 99, not '" + value + "'");
  }
  return percent;
}

// Fuzzy leaves the switch instead of returning, since its text needs the number: a percent of 75
// gives "a 75 % match".
std::string KindText(const editor::memory::Fill& fill) {
  switch (fill.kind) {
    case editor::memory::MatchKind::Exact: return "the same original";
    case editor::memory::MatchKind::Adapted: return "a near repeat, adapted";
    case editor::memory::MatchKind::Fuzzy: break;
  }
  return "a " + std::to_string(fill.percent) + " % match";
}

// An origin without a string id is shown as the file alone, with no trailing slash.
std::string OriginText(const editor::memory::Origin& origin) {
  return origin.resId.empty() ? origin.file : origin.file + "/" + origin.resId;
}

// Collects the untranslated strings, asks the memory for fills, hands these to the merge for
// writing and then reports only what the merge took. `pair` is read once at the start and not
// refreshed, so places refer to the files before the merge: a string that the translated files
// lacked is reported at its line in the original's file.
int RunPretranslate(const Invocation& invocation) {
  const std::string& original = invocation.arguments[0];
  const std::string& translated = invocation.arguments[1];
  const std::optional<int> fuzzy = FuzzyPercent(invocation);
  const std::string dir = invocation.DirPrefix();

  LanguagePair pair(dir, original, translated);
  const std::vector<editor::memory::PairRow> rows = editor::memory::RowsOf(pair.Table());
  editor::memory::TranslationMemory memory;
  editor::memory::AddRows(memory, rows);
  editor::memory::AddEntries(memory, editor::memory::MemoryFile(dir + std::string(editor::memory::kMemoryFileName)),
                             original, translated);

  // The strings to fill: the original's strings without a translation, whether the
  // translated language's files hold them empty or not at all (Save adds them).
  std::vector<const editor::memory::PairRow*> open;
  // originals[i] and open[i] belong to the same string, and Fill::index leads back through that
  // position, so both must be filled together. `open` points into `rows`, which must stay
  // unchanged as long as `open` is used.
  std::vector<std::string> originals;
  for (const editor::memory::PairRow& row : rows) {
    // A row without an original has nothing to look up, and a row with a translation is passed
    // over, so existing translations are not put forward for the merge.
    if (row.original.empty() || !row.translation.empty()) continue;
    open.push_back(&row);
    originals.push_back(row.original);
  }
  const std::vector<editor::memory::Fill> fills =
      editor::memory::Pretranslate(memory, originals, editor::memory::PretranslateOptions{fuzzy, 0});

  editor::exchange::TranslationFile file;
  file.path = dir + translated;  // what the merge's findings name
  file.languageName = translated;
  for (const editor::memory::Fill& fill : fills) {
    const editor::memory::PairRow& row = *open[fill.index];
    editor::exchange::ImportedString string;
    string.resFile = row.resFile;
    string.resId = row.resId;
    // Rows and memory keep texts with XML references, whereas the merge is given plain characters:
    // "A &amp; B" is passed on as "A & B". Source and target must be decoded alike.
    string.source = editor::plain_text::DecodeReferences(row.original);
    string.target = editor::plain_text::DecodeReferences(fill.translation);
    string.fuzzy = fill.kind == editor::memory::MatchKind::Fuzzy;
    file.strings.push_back(std::move(string));
  }
  editor::exchange::MergeOptions options;
  // Fuzzy strings are let in whatever the command line says, because the percentage was already
  // applied when Pretranslate looked for matches.
  options.fuzzy = true;
  options.addMissing = true;
  options.dryRun = invocation.Has("dry-run");
  editor::TResourceTable table;
  // With no fills the merge is not called at all, and the report below has only its summary line
  // to print. The merge works on a table of its own, so the rows that `open` points at stay as
  // they were read.
  const editor::exchange::MergeResult result =
      file.strings.empty() ? editor::exchange::MergeResult{}
                           : editor::exchange::MergeTranslationFile(table, dir, translated, file, options);

  // What the merge took (a fill that does not fit the code page or the field it
  // leaves out, with a finding), one line a string.
  int errors = 0;
  // The merge names strings by file and id, not by fill index, so this set is what links its
  // result back to the fills.
  std::set<std::pair<std::string, std::string>> taken;
  for (const editor::exchange::MergedString& string : result.changed) taken.emplace(string.resFile, string.resId);
  std::vector<std::pair<std::string, std::string>> filledExactly;  // made against their own original
  std::vector<editor::sources::RecordedSource> forReview;           // made against the memory's original
  std::size_t exact = 0, adapted = 0;
  for (const editor::memory::Fill& fill : fills) {
    const editor::memory::PairRow& row = *open[fill.index];
    // A fill the merge did not take gets no line and no count here; it ends up among the strings
    // left untranslated.
    if (!taken.count({row.resFile, row.resId})) continue;
    const bool fuzzyFill = fill.kind == editor::memory::MatchKind::Fuzzy;
    const LanguagePair::Place place = pair.PlaceOf(row.resFile, row.resId);
    invocation.out << place.path << ":" << place.line << ": "
                   << (fuzzyFill ? "warning: fuzzy: " : "info: pretranslated: ") << text::Utf8ToText(row.resId)
                   << ": from " << KindText(fill) << " (" << text::Utf8ToText(OriginText(fill.origin)) << ")"
                   << (fuzzyFill ? ", \"" + text::Utf8ToText(fill.matchedOriginal) + "\"; review it" : "") << "\n";
    if (fuzzyFill) forReview.push_back({row.resFile, row.resId, fill.matchedOriginal});
    else filledExactly.emplace_back(row.resFile, row.resId);
    // Fuzzy fills have no counter of their own: the size of forReview serves as one, so each fuzzy
    // fill taken must be added there exactly once.
    if (fill.kind == editor::memory::MatchKind::Exact) ++exact;
    else if (!fuzzyFill) ++adapted;
  }
  for (const editor::exchange::Finding& finding : result.findings) {
    // Findings that are not errors are printed but do not change the exit status; nor do the
    // warning lines of fuzzy fills.
    if (finding.severity == editor::exchange::Severity::Error) ++errors;
    invocation.out << finding.path << ": " << (finding.severity == editor::exchange::Severity::Error ? "error" : "warning")
                   << ": " << finding.kind << ": " << finding.message << "\n";
  }
  // A fuzzy fill is recorded as made against the memory's original, which reads as
  // stale: to be reviewed, never done.
  if (result.written) editor::sources::RecordReviewed(dir, original, translated, filledExactly, forReview);

  // With 10 open strings, 5 exact fills, 1 adapted and 2 fuzzy, 8 are filled and 2 left
  // untranslated. Fuzzy fills count as filled although they still await review.
  const std::size_t filled = exact + adapted + forReview.size();
  invocation.out << translated << ": " << filled << (filled == 1 ? " string filled (" : " strings filled (") << exact << " exact, " << adapted
                 << " adapted, " << forReview.size() << " fuzzy to review), " << open.size() - filled
                 << " left untranslated";
  if (options.dryRun) invocation.out << " (dry run: nothing written)";
  invocation.out << "\n";
  return errors > 0 ? 1 : 0;
}

}  // namespace

// RunPretranslate reads arguments[0] and arguments[1] without a check of its own and so relies on
// the argument count of two declared here.
const CommandSpec& PretranslateCommand() {
  static const CommandSpec command{
      .name = "pretranslate",
      .summary = "fill untranslated strings from the translation memory",
      .arguments = "ORIGINAL TRANSLATED",
      .description =
          "Fills every string that the language TRANSLATED's files hold without a\n"
          "translation from the translation memory: the strings of ORIGINAL and TRANSLATED\n"
          "that are translated, and the pairs of these languages in DIR/Parlivo.TM (see\n"
          "tm import). A string takes the translation of the same original (the one met\n"
          "most often), else that of a near repeat, adapted to its accelerator, closing\n"
          "mark and brackets; with --fuzzy PERCENT also that of the most alike original at\n"
          "least PERCENT alike, reported as a warning and marked for review. The files are\n"
          "written as the editor's Save writes them, under the editor's folder lock: a\n"
          "running editor on DIR makes the command fail with nothing changed. One line per\n"
          "string filled, then a summary. A fill the files cannot hold (too long for its\n"
          "field, a character the code page lacks) is left out as an error: exit status 1.\n",
      .options = kOptions,
      .minArguments = 2,
      .maxArguments = 2,
      .writesResourceFiles = true,
      .run = RunPretranslate,
  };
  return command;
}

}  // namespace cli
