#include "editor/logic/resource_export.h"

#include <array>
#include <future>
#include <optional>
#include <system_error>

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
  // Under a UTF-8 code page the table hands out its values as the UTF-8 it holds:
  // only the start tag's code page, given by the caller, can need a conversion.
  const bool asItIs = text::CodePageIsUtf8() && text::IsStrictUtf8(head);
  // A file is written on another thread while the next one's text is built. The
  // next write starts only once the one before succeeded, and a failed write puts
  // the table back on the row the walk had reached then, so that what is written
  // and where the table stands are those of writing each file as its walk ends.
  text::Text out, writing;
  std::future<void> pending;
  std::optional<std::size_t> writtenUpTo;  // where the walk stood when `pending` began
  auto finishPending = [&] {
    if (!pending.valid()) return;
    try {
      pending.get();
    } catch (...) {
      if (writtenUpTo) {
        if (table.AtEnd() && table.CurrentPosition() == writtenUpTo) {
          table.MoveToPrior();  // the walk stepped past that very row: step back onto it
          table.MoveToNext();
        } else {
          table.MoveToPosition(*writtenUpTo);
        }
      }
      throw;
    }
  };
  auto write = [&](const std::string& path) {
    finishPending();
    std::swap(out, writing);
    auto work = [&writing, path, withBom, asItIs] {
      if (asItIs) {
        WriteUtf8Bytes(path, writing, withBom);
      } else {
        WriteUtf8File(path, writing, withBom);
      }
    };
    try {
      pending = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
      work();  // no thread to be had: write it here
    }
  };
  while (!table.AtEnd()) {
    const text::Text file = table.FieldText("ResFile");
    if (!IsPlainPathPart(file)) {
      finishPending();  // a failed write before it is the first failure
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
    write(ResourceFilePath(appDir, language, file));
    writtenUpTo = table.AtEnd() ? std::nullopt : table.CurrentPosition();
  }
  finishPending();
}

}  // namespace editor
