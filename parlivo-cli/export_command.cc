// parlivo-cli export: a language pair written as XLIFF or PO for translation tools.
#include <array>

#include "editor/exchange/po_writer.h"
#include "editor/exchange/translation_pair.h"
#include "editor/exchange/xliff_writer.h"
#include "parlivo-cli/command.h"
#include "platform/files.h"

namespace cli {
namespace {

constexpr std::array<OptionSpec, 1> kOptions = {{
    {"format", "FORMAT", "xliff or po (default: from FILE's extension, .xlf/.xliff or .po/.pot)"},
}};

bool EndsWith(std::string_view text, std::string_view tail) {
  // The size test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the tail.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// An explicit --format wins over the extension, and an empty one counts as not given. Extensions
// are compared by case, so "a.po" gives "po" but "a.PO" is refused without --format, as is "-",
// which has no extension.
std::string FormatOf(const Invocation& invocation, const std::string& file) {
  std::string format = invocation.Value("format");
  if (format.empty()) {
    if (EndsWith(file, ".po") || EndsWith(file, ".pot")) return "po";
    if (EndsWith(file, ".xlf") || EndsWith(file, ".xliff")) return "xliff";
    throw UsageError("cannot tell the format from '" + file + "': give --format xliff or --format po");
  }
  if (format != "xliff" && format != "po") throw UsageError("unknown format '" + format + "': xliff or po");
  return format;
}

int RunExport(const Invocation& invocation) {
  // The three indexes exist because ExportCommand sets both the minimum and the maximum to 3 and
  // RunCommand checks them.
  const std::string& original = invocation.arguments[0];
  const std::string& translated = invocation.arguments[1];
  const std::string& file = invocation.arguments[2];
  // Settled before any reading, so an unknown format fails without touching FILE.
  const std::string format = FormatOf(invocation, file);

  const std::string dir = invocation.DirPrefix();
  const editor::exchange::TranslationPair pair = editor::exchange::ReadTranslationPair(dir, original, translated);
  // The whole output is built in memory first, so a failure while reading or formatting leaves an
  // existing FILE as it was.
  const std::string bytes =
      format == "po" ? editor::exchange::FormatPo(pair) : editor::exchange::FormatXliff(pair);
  if (file == "-") {
    invocation.out << bytes;
  } else {
    platform::ReplaceFileAtomically(file, bytes);
  }

  for (const editor::exchange::PairString& string : pair.translatedOnly) {
    // Warnings go to `err`, which keeps standard output pure export data when FILE is "-". They do
    // not change the exit status.
    invocation.err << dir << editor::exchange::ReferencePath(translated, string.resFile) << ":" << string.sourceLine
                   << ": warning: translated-only: " << string.resFile << "/" << string.resId << " has no text in "
                   << original << "; not exported\n";
  }
  // With "-" this summary would end up inside the exported data.
  if (file != "-") {
    int untranslated = 0, missing = 0;
    for (const editor::exchange::PairString& string : pair.strings) {
      // No target means the translated language lacks the string; an empty target means it is
      // there without a text. Of 10 strings, 2 without a target and 3 with an empty one print "3
      // untranslated, 2 missing".
      if (!string.target) ++missing;
      else if (string.target->empty()) ++untranslated;
    }
    invocation.out << file << ": " << pair.strings.size() << " strings of " << original << " and " << translated
                   << " (" << untranslated << " untranslated, " << missing << " missing in " << translated << ")\n";
  }
  return 0;
}

}  // namespace

const CommandSpec& ExportCommand() {
  // Static because the command table keeps a pointer to it for the rest of the program.
  static const CommandSpec command{
      .name = "export",
      .summary = "write a language pair as XLIFF 1.2 or gettext PO for translation tools",
      .arguments = "ORIGINAL TRANSLATED FILE",
      .description =
          "Writes every string of the language ORIGINAL with its translation in the language\n"
          "TRANSLATED to FILE (\"-\": standard output), as XLIFF 1.2 or as a gettext PO file.\n"
          "Texts go out as plain text (the resource files' &amp; as &). Each string is keyed\n"
          "by its resource file and identifier (PO: msgctxt \"vltrcClass/clsBand\"; XLIFF: the\n"
          "<file> \"vltrcClass.XML\" and the unit's id) and refers to its line in ORIGINAL's file.\n"
          "Strings that only TRANSLATED has are left out, with a warning.\n",
      .options = kOptions,
      .minArguments = 3,
      .maxArguments = 3,
      .run = RunExport,
  };
  return command;
}

}  // namespace cli
