#include "editor/source_record/source_follow.h"

#include "editor/checks/table_checks.h"

namespace editor::sources {
namespace {

bool HasText(FieldValue value) { return value && !value->empty(); }

}  // namespace

std::size_t AdoptUnrecorded(const TResourceTable& table, RowRecord& record) {
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return 0;
  const RowStore& rows = table.Rows();
  std::vector<RecordedSource> adopted;
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row) || !HasText(rows.Get(row, *fields.translated))) continue;
    const FieldValue original = rows.Get(row, *fields.original);
    if (!original || record.MadeAgainstOf(rows, row)) continue;
    if (const std::optional<RecordedSource> key = record.KeyOf(row)) adopted.push_back({key->file, key->id, *original});
  }
  record.Record().SetMany(adopted);
  if (!adopted.empty()) record.RowsReset();
  return adopted.size();
}

SourceRecord RecordForSave(const TResourceTable& table, RowRecord& record) {
  SourceRecord saved;
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return saved;
  const RowStore& rows = table.Rows();
  std::vector<RecordedSource> entries;
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row) || !HasText(rows.Get(row, *fields.translated))) continue;
    std::optional<std::string_view> source = record.MadeAgainstOf(rows, row);
    if (!source) source = rows.Get(row, *fields.original);
    const std::optional<RecordedSource> key = record.KeyOf(row);
    if (source && key) entries.push_back({key->file, key->id, *source});
  }
  saved.SetMany(entries);
  return saved;
}

std::optional<Recorded> AcceptRow(const TResourceTable& table, RowRecord& record, RowId row) {
  const checks::CheckedFields fields = checks::FieldsOf(table);
  const RowStore& rows = table.Rows();
  if (!fields.original || !fields.translated || !rows.IsLive(row)) return std::nullopt;
  const FieldValue original = rows.Get(row, *fields.original);
  if (!original || !HasText(rows.Get(row, *fields.translated))) return std::nullopt;
  const checks::MadeAgainst before = record.MadeAgainstOf(rows, row);
  if (before == original) return std::nullopt;
  Recorded recorded;
  if (before) recorded.before = std::string(*before);
  record.SetFor(row, *original);
  return recorded;
}

std::vector<RowId> ObsoleteRows(const TResourceTable& table) {
  std::vector<RowId> found;
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return found;
  const RowStore& rows = table.Rows();
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (rows.IsLive(row) && !rows.Get(row, *fields.original) && HasText(rows.Get(row, *fields.translated))) {
      found.push_back(row);
    }
  }
  return found;
}

Offers::Offers(const TResourceTable& table, RowRecord& record) : table_(table) {
  const checks::CheckedFields fields = checks::FieldsOf(table);
  original_ = fields.original;
  translated_ = fields.translated;
  if (!original_ || !translated_) return;
  const RowStore& rows = table.Rows();
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row) || !HasText(rows.Get(row, *translated_))) continue;
    const checks::MadeAgainst madeAgainst = record.MadeAgainstOf(rows, row);
    if (madeAgainst && madeAgainst != rows.Get(row, *original_)) byMadeAgainst_.emplace(std::string(*madeAgainst), row);
  }
}

std::optional<Offer> Offers::For(RowId row) const {
  const RowStore& rows = table_.Rows();
  if (!original_ || !translated_ || !rows.IsLive(row) || HasText(rows.Get(row, *translated_))) return std::nullopt;
  const FieldValue original = rows.Get(row, *original_);
  if (!HasText(original)) return std::nullopt;
  const auto found = byMadeAgainst_.find(std::string(*original));
  if (found == byMadeAgainst_.end()) return std::nullopt;
  Offer offer;
  const std::size_t fileField = table_.FieldIndex("ResFile"), idField = table_.FieldIndex("ResID");
  offer.file = std::string(rows.Get(found->second, fileField).value_or(""));
  offer.id = std::string(rows.Get(found->second, idField).value_or(""));
  offer.translation = std::string(*rows.Get(found->second, *translated_));
  return offer;
}

}  // namespace editor::sources
