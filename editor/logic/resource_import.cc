/*
 * Merges resource files into one column of the table, a line at a time. ImportLanguage suspends
 * the views and hands each catalogue file to LoadResourceFile, which settles how the bytes are
 * decoded, skips to the Resources tag and then updates or inserts a row per quoted pair. Rows
 * posted before a failure stay, as nothing here undoes them.
 */
#include "editor/logic/resource_import.h"

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_line.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace editor {

void LoadResourceFile(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                      std::string_view column) {
  text::TextList lines = text::SplitLines(ReadUtf8File(path, /*bomRequired=*/true));
  // Without a well-formed marked text the lines are UTF-8 bytes: convert each value
  // by itself, so that neither form is decoded twice or stored undecoded.
  const bool convertValues = lines.empty();
  if (convertValues) lines = text::LoadTextList(path);

  table.SetFilter("");
  table.SetFiltered(false);

  std::size_t start = 0;
  while (start < lines.size() && lines[start].find("Resources") == text::Text::npos) ++start;
  if (start == lines.size()) return;

  const std::string file(resourceFile);
  const std::string field(column);
  text::Text id, value;
  // Starts past the tag line, whose quoted code page would otherwise be taken for an identifier:
  // CodePage="1252" would yield the identifier 1252.
  for (std::size_t i = start + 1; i < lines.size(); ++i) {
    SplitResourceLine(lines[i], id, value);
    // Lines without a quoted pair, such as the closing tag, end here.
    if (id.empty()) continue;
    if (convertValues) {
      id = text::Utf8ToText(id);
      value = text::Utf8ToText(value);
      // An identifier that is not well-formed UTF-8 converts to empty and cannot serve as a key.
      if (id.empty()) continue;
    }
    if (table.FindRow(file, id)) {
      table.BeginEdit();
      table.SetFieldText(field, value);
    } else {
      table.BeginInsert();
      table.SetFieldText("ResFile", file);
      table.SetFieldText("ResID", id);
      table.SetFieldText(field, value);
    }
    table.PostRow();
  }
}

void ImportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language,
                    std::string_view column) {
  if (!IsPlainPathPart(language)) {
    throw platform::EFOpenError("\"" + std::string(language) + "\" is not the name of a language folder");
  }
  SuspendedViews suspended(table);
  for (std::string_view name : ResourceFiles) {
    LoadResourceFile(table, ResourceFilePath(appDir, language, name), name, column);
  }
}

}  // namespace editor
