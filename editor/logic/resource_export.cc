/*
 * Writes the table out as one XML document per ResFile value in a single forward pass. Sorting by
 * file and then identifier comes first, because the pass counts on a file's rows standing
 * together. The language and each file name are checked before they become part of a path.
 */
#include "editor/logic/resource_export.h"

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "text/text_list.h"

namespace editor {

void ExportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language,
                    std::string_view codePage, bool withBom) {
  if (!IsPlainPathPart(language)) {
    throw platform::EFCreateError("\"" + std::string(language) + "\" is not the name of a language folder");
  }
  table.SetIndexFieldNames("ResFile;ResId");
  SuspendedViews suspended(table);
  table.SetFiltered(false);
  table.MoveToFirst();
  const std::string head = "<Resources CodePage=\"" + std::string(codePage) + "\">";
  text::TextList lines;
  while (!table.AtEnd()) {
    lines.clear();
    const text::Text file = table.FieldText("ResFile");
    if (!IsPlainPathPart(file)) {
      throw platform::EFCreateError("\"" + file + "\" is not the name of a resource file");
    }
    lines.push_back("<?xml version=\"1.1\" encoding=\"utf-8\"?>");
    lines.push_back(head);
    // The cursor moves only here; the row that opened the document passes the test, so each outer
    // round advances. Rows a, a, b give two documents.
    while (!table.AtEnd() && table.FieldText("ResFile") == file) {
      lines.push_back("  <StrRes Name=\"" + table.FieldText("ResID") + "\" Text=\"" + table.FieldText("Translated") +
                      "\"/>");
      table.MoveToNext();
    }
    lines.push_back("</Resources>");
    WriteUtf8File(ResourceFilePath(appDir, language, file), text::JoinLines(lines), withBom);
  }
}

}  // namespace editor
