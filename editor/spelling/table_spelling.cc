/*
 * Runs one SpellingCheck over the view's rows and keeps those with findings, labelled by their
 * ResFile and ResID values; a table without an original or translated field gives an empty result.
 * All rows share the speller, so a word repeated in later rows is answered from its memory.
 */
#include "editor/spelling/table_spelling.h"

#include "editor/spelling/spelling_check.h"
#include "editor/table/stored_text.h"

namespace editor::spelling {

std::vector<checks::RowFindings> CheckTableSpelling(const TResourceTable& table, Speller& speller,
                                                    std::size_t suggestions) {
  std::vector<checks::RowFindings> found;
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return found;
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  SpellingCheck check(speller);
  std::size_t position = 0;
  table.ForEachInView([&](RowId row) {
    const RowReader& rows = table.Rows();
    checks::Findings findings = check.Check(rows.Get(row, *fields.original), rows.Get(row, *fields.translated), suggestions);
    if (!findings.empty()) {
      auto key = [&](std::size_t field) {
        const FieldValue value = rows.Get(row, field);
        return value ? ReadValue(*value, table.FieldWidth(field)) : text::Text();
      };
      found.push_back({position, key(fileField), key(idField), std::move(findings)});
    }
    // Counts rows without findings too: if only the third row has one, its position is 2.
    ++position;
  });
  return found;
}

}  // namespace editor::spelling
