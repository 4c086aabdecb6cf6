#include "editor/logic/resource_export.h"

#include <array>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "text/utf8.h"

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
  const std::string head =
      "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"" + std::string(codePage) + "\">\r\n";
  text::Text out;
  while (!table.AtEnd()) {
    const text::Text file = table.FieldText("ResFile");
    if (!IsPlainPathPart(file)) {
      throw platform::EFCreateError("\"" + file + "\" is not the name of a resource file");
    }
    const std::array<std::size_t, 3> fields = {table.FieldIndex("ResFile"), table.FieldIndex("ResID"),
                                               table.FieldIndex("Translated")};
    out = head;
    // The rows of one file lie together in the key order; the walk stops at the
    // first row of the next file, which becomes current, or steps past the end.
    table.WalkView(fields, [&](std::span<const std::string_view> values) {
      if (values[0] != file) return false;
      out.append("  <StrRes Name=\"").append(values[1]).append("\" Text=\"").append(values[2]).append("\"/>\r\n");
      return true;
    });
    out += "</Resources>\r\n";
    // Under a UTF-8 code page the table hands out its values as the UTF-8 it holds:
    // only the start tag's code page, given by the caller, can need a conversion.
    if (text::CodePageIsUtf8() && text::IsStrictUtf8(head)) {
      WriteUtf8Bytes(ResourceFilePath(appDir, language, file), out, withBom);
    } else {
      WriteUtf8File(ResourceFilePath(appDir, language, file), out, withBom);
    }
  }
}

}  // namespace editor
