/*
 * Walks the working table row by row to gather its findings or to add up progress. Fields are
 * looked up by name at the start of a walk and then read by index. CheckTable takes one checker
 * and one findings buffer through the whole view, while the two counts get their row summaries
 * from a cache the caller passes in.
 */
#include "editor/checks/table_checks.h"

#include "editor/checks/consistency.h"
#include "editor/table/stored_text.h"

namespace editor::checks {
namespace {

std::optional<std::size_t> FieldNamed(const TResourceTable& table, std::string_view name) {
  for (std::size_t field = 0; field < table.FieldCount(); ++field) {
    const text::Text fieldName = table.FieldName(field);
    if (fieldName.size() == name.size() &&
        std::equal(name.begin(), name.end(), fieldName.begin(), [](char a, char b) {
          // Setting bit 0x20 folds the case of ASCII letters: 'R' (0x52) and 'r' (0x72) both
          // become 0x72.
          return (a | 0x20) == (b | 0x20);
        })) {
      return field;
    }
  }
  return std::nullopt;
}

text::Text TextOf(const TResourceTable& table, RowId row, const std::optional<std::size_t>& field) {
  if (!field) return {};
  FieldValue value = table.Rows().Get(row, *field);
  return value ? ReadValue(*value, table.FieldWidth(*field)) : text::Text();
}

}  // namespace

CheckedFields FieldsOf(const TResourceTable& table) {
  if (!table.IsOpen()) return {};
  return {FieldNamed(table, "Original"), FieldNamed(table, "Translated")};
}

std::vector<RowFindings> CheckTable(const TResourceTable& table, std::shared_ptr<RowSources> sources) {
  std::vector<RowFindings> found;
  FindingsCache reader;
  reader.SetFields(FieldsOf(table));
  reader.SetSources(std::move(sources));
  // A closed table ends here too, since FieldsOf gives it no fields, before anything below reads
  // its rows.
  if (!reader.Fields().original || !reader.Fields().translated) return found;
  const std::optional<std::size_t> fileField = FieldNamed(table, "ResFile");
  const std::optional<std::size_t> idField = FieldNamed(table, "ResID");
  TranslationChecker checker;
  checker.SetTranslationInOtherScript(TranslationsInOtherScript(table));
  ConsistencyIndex consistency;
  consistency.Build(table);
  Findings findings;
  std::size_t position = 0;
  table.ForEachInView([&](RowId row) {
    const StoredText original = reader.Original(table.Rows(), row), translated = reader.Translated(table.Rows(), row);
    checker.Check(original, translated, reader.MadeAgainstOf(table.Rows(), row), findings);
    if (original && translated) {
      // Added after Check, which clears the buffer before filling it.
      if (std::optional<Finding> inconsistent = consistency.FindingFor(*original, *translated)) {
        findings.push_back(std::move(*inconsistent));
      }
    }
    if (!findings.empty()) {
      // The findings are copied, not moved: the next row uses the same buffer.
      found.push_back({position, TextOf(table, row, fileField), TextOf(table, row, idField), findings});
    }
    // Rows without findings count as well, so with findings only in rows 0 and 3 the positions are
    // 0 and 3.
    ++position;
  });
  return found;
}

Progress CountView(const TResourceTable& table, FindingsCache& cache) {
  Progress progress;
  table.ForEachInView([&](RowId row) { progress.Add(cache.Summary(table.Rows(), row)); });
  return progress;
}

Progress CountTable(const TResourceTable& table, FindingsCache& cache) {
  Progress progress;
  if (!table.IsOpen()) return progress;
  const RowReader& rows = table.Rows();
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (rows.IsLive(row)) progress.Add(cache.Summary(rows, row));
  }
  return progress;
}

}  // namespace editor::checks
