/*
 * Brings a translated language's record in line with its files: loads it, imports both languages
 * into a temporary table, accepts the reviewed rows there and saves what RecordForSave makes of
 * the result. Saving comes last, so an exception before it leaves the record file as it was.
 */
#include "editor/source_record/language_record.h"

#include "editor/logic/resource_import.h"
#include "editor/source_record/source_follow.h"
#include "editor/source_record/source_record_file.h"
#include "text/utf8.h"

namespace editor::sources {

void RecordReviewed(const std::string& dirPrefix, const std::string& original, const std::string& translated,
                    std::span<const std::pair<std::string, std::string>> reviewed) {
  RecordReviewed(dirPrefix, original, translated, reviewed, {});
}

void RecordReviewed(const std::string& dirPrefix, const std::string& original, const std::string& translated,
                    std::span<const std::pair<std::string, std::string>> reviewed,
                    std::span<const RecordedSource> madeAgainst) {
  const std::string path = SourceRecordPath(dirPrefix, translated);
  SourceRecord record = LoadSourceRecord(path);
  // Goes before the reviewed rows are accepted, so a translated string in both lists ends up
  // recorded against its present Original.
  record.SetMany(madeAgainst);
  TResourceTable table;
  table.CreateEmpty();
  ImportLanguage(table, dirPrefix, original, "Original");
  ImportLanguage(table, dirPrefix, translated, "Translated");
  RowRecord rows(table, std::move(record));
  for (const auto& [file, id] : reviewed) {
    if (!table.FindRow(text::Utf8ToText(file), text::Utf8ToText(id))) continue;
    AcceptRow(table, rows, table.ViewRowId(*table.CurrentPosition()));
  }
  SaveSourceRecord(path, RecordForSave(table, rows));
}

}  // namespace editor::sources
