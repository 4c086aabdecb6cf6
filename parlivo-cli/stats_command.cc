// parlivo-cli stats: how far a translation has come, per resource file and in
// total, as a table.
#include <iomanip>
#include <sstream>
#include <vector>

#include "editor/checks/table_checks.h"
#include "editor/table/stored_text.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/language_pair.h"

namespace cli {
namespace {

using editor::checks::Progress;

// The counts of one run of neighbouring rows that share a file name.
struct FileProgress {
  std::string file;
  Progress progress;
};

// The widths, 92 columns in all, repeat those of the heading in RunStats; change both together.
// setw holds for the next value only and cuts nothing, so a name longer than 14 characters pushes
// its row to the right. left and right stay in force, hence the switch after the name.
void PrintRow(std::ostream& out, const std::string& name, const Progress& p) {
  out << std::left << std::setw(14) << name << std::right << std::setw(8) << p.Strings() << std::setw(12)
      << p.translated << std::setw(14) << p.untranslated << std::setw(8) << p.withErrors << std::setw(10)
      << p.withWarnings << std::setw(7) << p.stale << std::setw(10) << p.obsolete << std::setw(9)
      << editor::checks::TranslatedShare(p) << "\n";
}

int RunStats(const Invocation& invocation) {
  LanguagePair pair(invocation.DirPrefix(), invocation.arguments[0], invocation.arguments[1]);
  editor::TResourceTable& table = pair.Table();
  // The cache gets its fields and the source record before the first Summary call, because each
  // row is judged with both; the record is what a stale translation is recognised by.
  editor::checks::FindingsCache cache;
  cache.SetFields(editor::checks::FieldsOf(table));
  cache.SetSources(pair.Sources());
  const std::size_t fileField = table.FieldIndex("ResFile");

  // The table is in key order: the rows of one file lie together.
  std::vector<FileProgress> files;
  Progress total;
  table.ForEachInView([&](editor::RowId row) {
    const editor::FieldValue value = table.Rows().Get(row, fileField);
    const std::string file = value ? editor::ReadValue(*value, table.FieldWidth(fileField)) : std::string();
    // Only the last group is compared, which is enough because equal names are neighbours. Rows in
    // the order A, A, B give two groups; in the order A, B, A they would give three, with A
    // printed twice. A row without a file name is grouped under the empty name.
    if (files.empty() || files.back().file != file) files.push_back({file, {}});
    const editor::checks::RowSummary summary = cache.Summary(table.Rows(), row);
    // One summary feeds both the file's counts and the total, so the total row is the sum of the
    // rows above it. Its share is worked out from the summed counts and is not an average of the
    // files' shares.
    files.back().progress.Add(summary);
    total.Add(summary);
  });

  std::ostream& out = invocation.out;
  out << pair.Translated() << " against " << pair.Original() << "\n";
  out << std::left << std::setw(14) << "file" << std::right << std::setw(8) << "strings" << std::setw(12)
      << "translated" << std::setw(14) << "untranslated" << std::setw(8) << "errors" << std::setw(10) << "warnings"
      << std::setw(7) << "stale" << std::setw(10) << "obsolete" << std::setw(9) << "done" << "\n";
  for (const FileProgress& file : files) PrintRow(out, file.file, file.progress);
  PrintRow(out, "total", total);
  // check counts findings: say what these columns count, so that the totals of the
  // two can be told apart.
  out << "errors, warnings: strings with at least one (warnings: untranslated and stale strings aside);"
         " check counts each finding\n";
  return 0;
}

}  // namespace

const CommandSpec& StatsCommand() {
  static const CommandSpec command{
      .name = "stats",
      .summary = "show the progress of a translation per file and in total",
      .arguments = "ORIGINAL TRANSLATED",
      .description =
          "Reads the languages ORIGINAL and TRANSLATED from their folders in DIR as the\n"
          "editor reads them and prints, per resource file and in total, how many strings\n"
          "there are, how many are translated and untranslated, how many have errors and\n"
          "how many have warnings (untranslated and stale strings aside), how many are\n"
          "stale (translated against an original that changed since) and obsolete (only\n"
          "TRANSLATED has them; no strings to translate), and the share done: translated,\n"
          "neither stale nor obsolete. A string with several findings counts once\n"
          "(\"check\" counts each finding).\n",
      .options = {},
      .minArguments = 2,
      .maxArguments = 2,
      .run = RunStats,
  };
  return command;
}

}  // namespace cli
