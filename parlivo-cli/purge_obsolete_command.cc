// parlivo-cli purge-obsolete: the strings only the translation holds (their original
// is gone) deleted from the translated language's files and from its record of
// sources, all at once, under the editor's folder lock.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/language_rewrite.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/settings_file.h"
#include "editor/source_record/source_follow.h"
#include "editor/source_record/source_record_file.h"
#include "editor/table/stored_text.h"
#include "parlivo-cli/cli.h"
#include "parlivo-cli/command.h"
#include "parlivo-cli/language_pair.h"
#include "platform/files.h"

namespace cli {
namespace {

constexpr std::array<OptionSpec, 2> kOptions = {{
    {"original", "LANG", "the source language (default: the editor's, as DIR/Parlivo.INI names it, else English)"},
    {"dry-run", "", "list what would be deleted and write nothing"},
}};

// The first source that gives a name wins. A settings file that cannot be read as a pair, or that
// names no original, falls through to English just as a missing one does. An empty dir becomes
// ".", so the path is then "./Parlivo.INI".
std::string OriginalOf(const Invocation& invocation) {
  if (invocation.Has("original")) return invocation.Value("original");
  const std::string settings = (invocation.dir.empty() ? std::string(".") : invocation.dir) + "/Parlivo.INI";
  if (platform::FileExists(settings)) {
    if (const auto pair = editor::ReadSettingsFile(settings); pair && !pair->original.empty()) return pair->original;
  }
  return "English";
}

struct Purged {
  LanguagePair::Place place;
  std::string file, id, text;  // stored form
  bool operator<(const Purged& other) const {
    return std::tie(place.path, place.line, id) < std::tie(other.place.path, other.place.line, other.id);
  }
};

// Writes the language again without the purged strings, as the editor's Save writes
// it, in the form its files have; a file left without strings is written empty.
void RewriteWithout(const std::string& dir, const std::string& language, const std::vector<Purged>& purged) {
  // Checked before anything is read or changed, so a refusal leaves the language's files as they
  // are.
  editor::RequireWritable(dir, language);
  // Taken before the export replaces the files, since both the export and the empty files written
  // further down use it.
  const editor::LanguageFileForm form = editor::CurrentFileForm(dir, language);
  // This table gets the translated language only. Rows that exist just in the original never enter
  // it, so the export cannot add them to the translation.
  editor::TResourceTable table;
  table.CreateEmpty();
  editor::ImportLanguage(table, dir, language, "Translated");
  for (const Purged& string : purged) {
    // FindRow moves the table to the string and DeleteRow removes the current row, so the deletion
    // must depend on the search having succeeded. The names are held in stored form and are
    // converted for the search.
    if (table.FindRow(editor::StoredToText(string.file), editor::StoredToText(string.id))) table.DeleteRow();
  }
  // The files that still have at least one row after the deletions.
  std::set<text::Text> kept;
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) kept.insert(table.FieldText("ResFile"));
  editor::ExportLanguage(table, dir, language, form.codePage, form.withBom);
  for (const Purged& string : purged) {
    const text::Text file = editor::StoredToText(string.file);
    if (kept.count(file)) continue;
    // Marks the file as done, so that it is written once however many of its strings were purged:
    // three purged strings of one emptied file lead to one write.
    kept.insert(file);
    editor::WriteUtf8File(editor::ResourceFilePath(dir, language, file),
                          "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"" + form.codePage +
                              "\">\r\n</Resources>\r\n",
                          form.withBom);
  }
}

// Gathers and lists the obsolete strings first and writes only afterwards, so a dry run prints the
// same lines as a real one. The places come from the line indexes that `pair` built before the
// rewrite, so they are the lines the strings had before deletion.
int RunPurge(const Invocation& invocation) {
  const std::string dir = invocation.DirPrefix();
  const std::string& language = invocation.arguments[0];
  LanguagePair pair(dir, OriginalOf(invocation), language);
  editor::TResourceTable& table = pair.Table();
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID"),
                    translatedField = table.FieldIndex("Translated");

  std::vector<Purged> purged;
  for (editor::RowId row : editor::sources::ObsoleteRows(table)) {
    Purged string;
    // A field without a value is taken as empty text.
    string.file = std::string(table.Rows().Get(row, fileField).value_or(""));
    string.id = std::string(table.Rows().Get(row, idField).value_or(""));
    string.text = std::string(table.Rows().Get(row, translatedField).value_or(""));
    string.place = pair.PlaceOf(editor::StoredToText(string.file), editor::StoredToText(string.id));
    purged.push_back(std::move(string));
  }
  std::sort(purged.begin(), purged.end());
  for (const Purged& string : purged) {
    invocation.out << string.place.path << ":" << string.place.line << ": obsolete: "
                   << editor::StoredToText(string.id) << ": \"" << editor::StoredToText(string.text)
                   << "\" (its original is gone)\n";
  }
  const bool dryRun = invocation.Has("dry-run");
  if (!purged.empty() && !dryRun) {
    // The files are rewritten before the record. If the rewrite throws, the record is not saved
    // and still has the entries of the strings.
    RewriteWithout(dir, language, purged);
    for (const Purged& string : purged) {
      // RewriteWithout deleted the rows from its own table only. They must go from this one too,
      // because the record to be saved is worked out from it.
      if (table.FindRow(editor::StoredToText(string.file), editor::StoredToText(string.id))) table.DeleteRow();
    }
    editor::sources::SaveSourceRecord(editor::sources::SourceRecordPath(dir, language),
                                      editor::sources::RecordForSave(table, *pair.Sources()));
  }
  // The dry-run note takes precedence, even when nothing was found. Otherwise an empty list gets
  // no ending, as in "Chinese: 0 obsolete strings", and a longer one ends with "deleted".
  invocation.out << language << ": " << purged.size() << (purged.size() == 1 ? " obsolete string" : " obsolete strings")
                 << (dryRun ? " (dry run: nothing written)" : purged.empty() ? "" : " deleted") << "\n";
  return 0;
}

}  // namespace

const CommandSpec& PurgeObsoleteCommand() {
  static const CommandSpec command{
      .name = "purge-obsolete",
      .summary = "delete the strings whose original is gone from a translation",
      .arguments = "TRANSLATED",
      .description =
          "Deletes from the resource files of the language TRANSLATED every string that the\n"
          "original language no longer has (check reports them as only-in-translation, also\n"
          "named obsolete), and their entries from TRANSLATED/.parlivo-sources, then writes\n"
          "the files as the editor's Save does, in the code page and with the byte-order\n"
          "mark they have. Each deleted string is listed at its line. Takes the editor's\n"
          "folder lock: while an editor works on DIR, nothing is written (exit status 2).\n",
      .options = kOptions,
      .minArguments = 1,
      .maxArguments = 1,
      .writesResourceFiles = true,
      .run = RunPurge,
  };
  return command;
}

}  // namespace cli
