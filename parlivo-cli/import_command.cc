// parlivo-cli import: translations from an XLIFF or PO file merged into a language.
#include <array>

#include "editor/exchange/translation_file_reader.h"
#include "editor/exchange/translation_merge.h"
#include "editor/table/resource_table.h"
#include "parlivo-cli/command.h"

namespace cli {
namespace {

constexpr std::array<OptionSpec, 2> kOptions = {{
    {"fuzzy", "", "take fuzzy translations (PO \"#, fuzzy\", XLIFF needs-... states) too"},
    {"dry-run", "", "report what would change and write nothing"},
}};

const char* SeverityName(editor::exchange::Severity severity) {
  return severity == editor::exchange::Severity::Error ? "error" : "warning";
}

void PrintFinding(std::ostream& out, const editor::exchange::Finding& finding) {
  out << finding.path;
  if (finding.line > 0) out << ":" << finding.line;
  out << ": " << SeverityName(finding.severity) << ": " << finding.kind << ": " << finding.message << "\n";
}

// The checks of "parlivo-cli check" over the strings the import changed. Returns
// the number of findings of severity error. The checker is not there yet; this is
// the one place it is called from.
int CheckMerged(const Invocation&, editor::TResourceTable&, const editor::exchange::MergeResult&) { return 0; }

int RunImport(const Invocation& invocation) {
  const std::string& language = invocation.arguments[0];
  const std::string& path = invocation.arguments[1];
  const editor::exchange::TranslationFile file = editor::exchange::ReadTranslationFile(path);
  editor::exchange::MergeOptions options;
  options.fuzzy = invocation.Has("fuzzy");
  options.dryRun = invocation.Has("dry-run");

  editor::TResourceTable table;
  const editor::exchange::MergeResult result =
      editor::exchange::MergeTranslationFile(table, invocation.DirPrefix(), language, file, options);
  int errors = 0;
  for (const editor::exchange::Finding& finding : result.findings) {
    PrintFinding(invocation.out, finding);
    if (finding.severity == editor::exchange::Severity::Error) ++errors;
  }
  errors += CheckMerged(invocation, table, result);

  invocation.out << language << ": " << result.changed.size() << " strings changed, " << result.unchanged
                 << " unchanged, " << result.untranslated << " untranslated in " << path;
  if (options.dryRun) invocation.out << " (dry run: nothing written)";
  else if (!result.written) invocation.out << " (no file written)";
  invocation.out << "\n";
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
          "An entry that names no string of TRANSLATED is reported, not added. A FILE that\n"
          "is not valid XLIFF or PO, or is for another language, fails and nothing is written.\n",
      .options = kOptions,
      .minArguments = 2,
      .maxArguments = 2,
      .run = RunImport,
  };
  return command;
}

}  // namespace cli
