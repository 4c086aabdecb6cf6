// parlivo-cli import: translations from an XLIFF or PO file merged into a language,
// then the checks of "parlivo-cli check" over the strings that changed.
#include <array>
#include <set>
#include <utility>

#include "editor/checks/table_checks.h"
#include "editor/exchange/language_codes.h"
#include "editor/exchange/translation_file_reader.h"
#include "editor/exchange/translation_merge.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/resource_string_lines.h"
#include "editor/source_record/language_record.h"
#include "editor/source_record/source_record_file.h"
#include "editor/table/resource_table.h"
#include "parlivo-cli/cli.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/finding_lines.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace cli {
namespace {

// These names are looked up as text: RunImport asks for them, and RunCommand asks for "dry-run" to
// leave out the lock, so a renamed option must be changed there too.
constexpr std::array<OptionSpec, 3> kOptions = {{
    {"original", "LANG", "the source language the checks compare with (default: as FILE says, else English)"},
    {"fuzzy", "", "take fuzzy translations (PO \"#, fuzzy\", XLIFF needs-... states) too"},
    {"dry-run", "", "report what would change and write nothing"},
}};

// For the findings of the merge. Those of the checks are another type and go through FindingLine.
void PrintFinding(std::ostream& out, const editor::exchange::Finding& finding) {
  out << finding.path;
  if (finding.line > 0) out << ":" << finding.line;
  out << ": " << (finding.severity == editor::exchange::Severity::Error ? "error" : "warning") << ": "
      << finding.kind << ": " << finding.message << "\n";
}

// The language the checks compare the translations with: --original, else the one
// the file names, else the editor's default source language.
struct Original {
  std::string name;
  // True for --original. RunImport then treats missing files as a usage fault, while a language
  // taken from FILE or the default merely leaves the strings unchecked.
  bool given = false;
};

Original OriginalOf(const Invocation& invocation, const editor::exchange::TranslationFile& file) {
  if (invocation.Has("original")) return {invocation.Value("original"), true};
  if (!file.sourceLanguageName.empty()) return {file.sourceLanguageName, false};
  std::string named = editor::exchange::LanguageNameOfCode(file.sourceLanguageCode);
  // An empty result means the code gave no name, and English is taken.
  return {named.empty() ? "English" : named, false};
}

bool LanguageIsThere(const std::string& dir, const std::string& language) {
  // The name may come from inside FILE, so it must be a plain path part before it is joined to
  // `dir`.
  if (!editor::IsPlainPathPart(language)) return false;
  for (std::string_view name : editor::ResourceFiles) {
    // One missing resource file is enough for the language to count as not there.
    if (!platform::FileExists(editor::ResourceFilePath(dir, language, name))) return false;
  }
  return true;
}

// The checks of "parlivo-cli check" over the strings the import changed, printed
// as check prints them; returns the number of errors.
int CheckMerged(const Invocation& invocation, editor::TResourceTable& table, const std::string& original,
                const std::string& language, const editor::exchange::MergeResult& result) {
  std::set<std::pair<text::Text, text::Text>> changed;
  for (const editor::exchange::MergedString& string : result.changed) {
    // The merge reports names in UTF-8, while the table's rows hold converted text, so the keys
    // are converted to match the lookup below.
    changed.emplace(text::Utf8ToText(string.resFile), text::Utf8ToText(string.resId));
  }
  // Returns before the original is loaded, as there is nothing to compare.
  if (changed.empty()) return 0;
  const std::string dir = invocation.DirPrefix();
  // Fills the "Original" field of the table the merge worked on, so it has to come before
  // CheckTable.
  editor::ImportLanguage(table, dir, original, "Original");
  const std::size_t idWidth = table.FieldWidth(table.FieldIndex("ResID"));
  std::map<text::Text, editor::IdLines> linesOfFile;
  int errors = 0;
  for (const editor::checks::RowFindings& row : editor::checks::CheckTable(table)) {
    // CheckTable covers the whole table. Dropping the other rows keeps older errors in untouched
    // strings out of the output and the exit status.
    if (!changed.count({row.resFile, row.resId})) continue;
    const std::string path = editor::ResourceFilePath(dir, language, row.resFile);
    auto lines = linesOfFile.find(row.resFile);
    // The lines of a resource file are read at its first reported row and kept, so further rows of
    // that file do not read it again.
    if (lines == linesOfFile.end()) {
      lines = linesOfFile.emplace(row.resFile, editor::LinesOfIds(editor::ReadStringLines(path), idWidth)).first;
    }
    const auto line = lines->second.find(row.resId);
    for (const editor::checks::Finding& finding : row.findings) {
      if (finding.severity == editor::checks::Severity::Error) ++errors;
      invocation.out << FindingLine(path, line == lines->second.end() ? 0 : line->second, row.resId, finding) << "\n";
    }
  }
  return errors;
}

// The record of sources follows the import: entries no longer fuzzy or to review
// are made against the present original, new translations are first seen.
void RecordImported(const std::string& dir, const std::string& original, const std::string& language,
                    const editor::exchange::MergeResult& result, const editor::exchange::MergeOptions& options) {
  // Written files are enough to go on even when `reviewed` is empty; the call below then gets an
  // empty list.
  if (options.dryRun || (result.reviewed.empty() && !result.written)) return;
  std::vector<std::pair<std::string, std::string>> reviewed;
  for (const editor::exchange::MergedString& string : result.reviewed) reviewed.emplace_back(string.resFile, string.resId);
  editor::sources::RecordReviewed(dir, original, language, reviewed);
}

// Reads FILE, settles the original, merges, prints the merge's findings, checks the changed
// strings and then updates the record of sources. Refusals come before the merge because nothing
// here undoes it.
int RunImport(const Invocation& invocation) {
  const std::string& language = invocation.arguments[0];
  const std::string& path = invocation.arguments[1];
  const std::string dir = invocation.DirPrefix();
  const editor::exchange::TranslationFile file = editor::exchange::ReadTranslationFile(path);
  const Original original = OriginalOf(invocation, file);
  // The checks need the original's files; a language asked for by name must be
  // there before anything is merged.
  const bool checkable = LanguageIsThere(dir, original.name);
  if (!checkable && original.given) {
    throw UsageError("cannot check against '" + original.name + "': its four resource files are not in " +
                     (dir.empty() ? std::string("the current folder") : "'" + dir + "'"));
  }

  // A damaged record of sources is refused before anything is merged.
  if (checkable) editor::sources::LoadSourceRecord(editor::sources::SourceRecordPath(dir, language));

  editor::exchange::MergeOptions options;
  options.fuzzy = invocation.Has("fuzzy");
  options.dryRun = invocation.Has("dry-run");
  // Left unset when the original's files are not there, so the merge is not pointed to a language
  // it could not read.
  if (checkable) options.original = original.name;
  editor::TResourceTable table;
  const editor::exchange::MergeResult result =
      editor::exchange::MergeTranslationFile(table, dir, language, file, options);
  int errors = 0;
  for (const editor::exchange::Finding& finding : result.findings) {
    PrintFinding(invocation.out, finding);
    // Errors of the merge and of the checks add up to one exit status; warnings are printed but
    // not counted.
    if (finding.severity == editor::exchange::Severity::Error) ++errors;
  }
  if (checkable) {
    errors += CheckMerged(invocation, table, original.name, language, result);
    // Runs whatever the checks found: errors neither take back the merged strings nor hold back
    // the record.
    RecordImported(dir, original.name, language, result, options);
  } else if (!result.changed.empty()) {
    // Without the original's files both the checks and the record are skipped, and the user is
    // told so if strings changed.
    invocation.err << kProgramName << " import: the changed strings are not checked: no language folder \""
                   << original.name << "\" to check them against (--original LANG names one)\n";
  }

  // `changed` includes the added strings, so they are taken off: 12 changed with 3 added print "9
  // strings changed, 3 added".
  invocation.out << language << ": " << result.changed.size() - static_cast<std::size_t>(result.added)
                 << " strings changed, ";
  if (result.added > 0) invocation.out << result.added << " added from " << original.name << ", ";
  invocation.out << result.unchanged << " unchanged, " << result.untranslated << " untranslated in " << path;
  // Asked first, so that a dry run is named as the reason and not reported as a plain "no file
  // written".
  if (options.dryRun) invocation.out << " (dry run: nothing written)";
  else if (!result.written) invocation.out << " (no file written)";
  invocation.out << "\n";
  // Status 1 stands for findings. File and usage failures leave as exceptions, and Run turns them
  // into 2.
  return errors > 0 ? 1 : 0;
}

}  // namespace

const CommandSpec& ImportCommand() {
  static const CommandSpec command{
      .name = "import",
      .summary = "merge the translations of an XLIFF or PO file into a language",
      .arguments = "TRANSLATED FILE",
      .description =
          "Reads FILE, XLIFF or PO as its content shows, and merges its translations into the\n"
          "resource files of the language TRANSLATED by resource file and identifier, writing\n"
          "them as the editor's Save does. Strings FILE does not hold, and entries without a\n"
          "translation, stay as they are; fuzzy translations are left out unless --fuzzy.\n"
          "An entry for a string of the original language that TRANSLATED lacks yet (what\n"
          "\"export\" marks \"Not in ... yet\") adds it to TRANSLATED's file of the same name,\n"
          "where Save puts it; an entry that names a string of neither is reported, not\n"
          "added. A FILE that is not valid XLIFF or PO, or is for another language, fails\n"
          "and nothing is written. While an editor works on DIR, nothing is written either\n"
          "(exit status 2); --dry-run goes on.\n"
          "The strings that changed are then checked against the original language as\n"
          "\"check\" checks them. Exit status 1 when an entry or a check gives an error.\n",
      .options = kOptions,
      .minArguments = 2,
      .maxArguments = 2,
      .writesResourceFiles = true,
      .run = RunImport,
  };
  return command;
}

}  // namespace cli
