// parlivo-cli tm: the workspace's translation memory and TMX files.
//   tm import FILE.tmx...                    pairs of TMX files into DIR/Parlivo.TM
//   tm export ORIGINAL TRANSLATED FILE.tmx   the memory of a language pair as TMX
#include <algorithm>
#include <map>
#include <utility>

#include "editor/exchange/language_codes.h"
#include "editor/plain_text/xml_references.h"
#include "editor/memory/memory_file.h"
#include "editor/memory/pair_memory.h"
#include "editor/memory/tmx_file.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/language_pair.h"
#include "platform/files.h"

namespace cli {
namespace {

std::string MemoryPath(const Invocation& invocation) {
  return invocation.DirPrefix() + std::string(editor::memory::kMemoryFileName);
}

// "a/b.tmx" gives "b.tmx", and a path without a slash is returned whole. Import keeps this as the
// origin of a pair, so the folder a file was read from does not enter the memory.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads all the TMX files into one list, merges it with the kept memory into a single text and
// replaces the memory file in one step. arguments[0] is the word "import", so the files start at
// the second argument.
int Import(const Invocation& invocation) {
  const std::vector<std::string> files(invocation.arguments.begin() + 1, invocation.arguments.end());
  if (files.empty()) throw UsageError("tm import needs a TMX file");
  const std::string memoryPath = MemoryPath(invocation);
  // Everything is read before the memory is written: a broken file changes nothing.
  const editor::memory::MemoryFile kept(memoryPath);
  std::vector<editor::memory::MemoryEntry> entries;
  std::vector<std::size_t> counts;
  for (const std::string& file : files) {
    const editor::memory::TmxContents contents = editor::memory::ReadTmx(file);
    for (const std::string& warning : contents.warnings) {
      // Splits a warning into its place and its message to put "warning: tmx" between them. The
      // search starts behind the path, so a ": " within the path is not mistaken for the
      // separator. For a.tmx and "a.tmx:12: no text" it starts at 6 and finds the colon at 8,
      // giving "a.tmx:12" and "no text".
      const std::size_t colon = warning.find(": ", file.size() + 1);
      invocation.out << warning.substr(0, colon) << ": warning: tmx: " << warning.substr(colon + 2) << "\n";
    }
    for (const editor::memory::TmxPair& pair : contents.pairs) {
      // The languages come from each pair, so one file may add to several language pairs. The
      // texts are encoded to the form with XML references, "A & B" becoming "A &amp; B"; Export
      // decodes them again.
      entries.push_back({pair.sourceLanguage, pair.targetLanguage, FileNameOf(file),
                         editor::plain_text::EncodeReferences(pair.source),
                         editor::plain_text::EncodeReferences(pair.target)});
    }
    counts.push_back(contents.pairs.size());
  }
  const std::string bytes = editor::memory::FormatMemoryFile(kept, entries);
  platform::ReplaceFileAtomically(memoryPath, bytes);
  // Counted from the text just written, not from the number of pairs read. A memory of 100 pairs
  // that now holds 120 reports 20 new ones, however many the files contained.
  const std::size_t held = editor::memory::FormattedEntryCount(bytes);
  for (std::size_t i = 0; i < files.size(); ++i) {
    invocation.out << files[i] << ": " << counts[i] << (counts[i] == 1 ? " pair" : " pairs") << " read\n";
  }
  invocation.out << memoryPath << ": " << held << " pairs, " << held - kept.Entries().size() << " of them new\n";
  return 0;
}

// A language without a known code is written under the prefix "x-", which language tags reserve
// for private use, so the code is never empty.
std::string CodeOf(const std::string& language) {
  const std::string code = editor::exchange::XmlLanguageCode(language);
  return code.empty() ? "x-" + language : code;
}

int Export(const Invocation& invocation) {
  // The command's own minimum of two arguments is meant to cover import as well, so export checks
  // its count here, before reading the others. The four include the word "export".
  if (invocation.arguments.size() != 4) throw UsageError("tm export takes ORIGINAL TRANSLATED FILE.tmx");
  const std::string& original = invocation.arguments[1];
  const std::string& translated = invocation.arguments[2];
  const std::string& file = invocation.arguments[3];
  LanguagePair pair(invocation.DirPrefix(), original, translated);
  const editor::memory::MemoryFile kept(MemoryPath(invocation));

  // One unit per pair of texts, with every place it comes from; sorted, so that the
  // same memory always gives the same file.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> units;
  for (const editor::memory::PairRow& row : editor::memory::RowsOf(pair.Table())) {
    if (row.original.empty() || row.translation.empty()) continue;
    // Two strings with the same original and the same translation share a unit with two origins.
    // The same original with another translation makes a second unit.
    units[{row.original, row.translation}].push_back(row.resFile + "/" + row.resId);
  }
  for (const editor::memory::MemoryFile::Entry& entry : kept.Entries()) {
    if (!editor::memory::EntryFits(entry, original, translated)) continue;
    std::vector<std::string>& origins = units[{std::string(entry.Original()), std::string(entry.Translation())}];
    // An origin already listed for this pair of texts is not added again, so a place known from
    // both the files and the memory appears once.
    if (std::find(origins.begin(), origins.end(), entry.Origin()) == origins.end()) origins.emplace_back(entry.Origin());
  }
  std::vector<editor::memory::TmxUnit> tmx;
  // The origins are moved out, so `units` must not be used after this loop. The texts are map keys
  // and cannot be moved; they are decoded into new strings.
  for (auto& [texts, origins] : units) {
    tmx.push_back({editor::plain_text::DecodeReferences(texts.first), editor::plain_text::DecodeReferences(texts.second),
                   std::move(origins)});
  }
  const std::string bytes = editor::memory::FormatTmx(CodeOf(original), CodeOf(translated), tmx);
  // With "-" the TMX text is the only output. The summary line is left out because it would end up
  // inside the document.
  if (file == "-") {
    invocation.out << bytes;
  } else {
    platform::ReplaceFileAtomically(file, bytes);
    invocation.out << file << ": " << tmx.size() << " pairs of " << original << " and " << translated << "\n";
  }
  return 0;
}

int RunTm(const Invocation& invocation) {
  const std::string& action = invocation.arguments[0];
  if (action == "import") return Import(invocation);
  if (action == "export") return Export(invocation);
  throw UsageError("unknown tm action '" + action + "': import or export");
}

}  // namespace

const CommandSpec& TmCommand() {
  static const CommandSpec command{
      .name = "tm",
      .summary = "keep TMX translation memories in the workspace, or write a pair's memory as TMX",
      .arguments = "import FILE.tmx... | export ORIGINAL TRANSLATED FILE.tmx",
      .description =
          "tm import reads TMX files (1.1 to 1.4b) and adds their pairs, every language pair\n"
          "they hold, to the workspace's memory, DIR/Parlivo.TM, a sorted text file of one\n"
          "pair a line that remembers each pair's TMX file. A file that is not TMX changes\n"
          "nothing. pretranslate and tm export use the pairs whose languages are theirs.\n"
          "\n"
          "tm export writes the memory of ORIGINAL and TRANSLATED to FILE.tmx (\"-\": standard\n"
          "output) as TMX 1.4b: every string of the two languages that has a translation, and\n"
          "the workspace memory's pairs of these languages, one unit per pair of texts with\n"
          "the places it comes from (<prop type=\"x-origin\">vltrcClass/clsBand</prop>).\n",
      .options = {},
      .minArguments = 2,
      .maxArguments = 1000,
      .run = RunTm,
  };
  return command;
}

}  // namespace cli
