#include "editor/source_record/source_follow.h"

#include <algorithm>
#include <cstdint>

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
  std::vector<RowId> adoptedRows;
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row) || !HasText(rows.Get(row, *fields.translated))) continue;
    const FieldValue original = rows.Get(row, *fields.original);
    if (!original || record.MadeAgainstOf(rows, row)) continue;
    if (const std::optional<RecordedSource> key = record.KeyOf(row)) {
      adopted.push_back({key->file, key->id, *original});
      adoptedRows.push_back(row);
    }
  }
  record.Record().SetMany(adopted);
  // The other rows' entries stay where they were: only these are looked up again.
  for (RowId row : adoptedRows) record.RowChanged(row);
  return adopted.size();
}

SourceRecord RecordForSave(const TResourceTable& table, RowRecord& record) {
  SourceRecord saved;
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return saved;
  const RowStore& rows = table.Rows();
  // Right after Save the view is every row in key order: each row's entry goes to
  // its row's place in the view. The rows are read in the order they lie in memory,
  // and only the places are taken from the view.
  if (!table.Filtered() && static_cast<std::size_t>(std::max(table.RowCount(), 0)) == rows.LiveCount()) {
    constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::vector<std::uint32_t> place(rows.SlotCount(), kNone);
    std::uint32_t next = 0;
    table.ForEachInView([&](RowId row) { place[row] = next++; });
    std::vector<RecordedSource> inView(next);
    std::vector<bool> filled(next, false);
    for (RowId row = 0; row < rows.SlotCount(); ++row) {
      if (place[row] == kNone || !HasText(rows.Get(row, *fields.translated))) continue;
      std::optional<RecordedSource> entry = record.KeyOf(row);
      std::optional<std::string_view> source = record.MadeAgainstOf(rows, row);
      if (!source) source = rows.Get(row, *fields.original);
      if (!entry || !source) continue;
      entry->source = *source;
      inView[place[row]] = *entry;
      filled[place[row]] = true;
    }
    std::vector<RecordedSource> inOrder;
    inOrder.reserve(next);
    bool ordered = true;
    for (std::uint32_t i = 0; i < next && ordered; ++i) {
      if (!filled[i]) continue;
      if (!inOrder.empty() && !KeyLess(inOrder.back(), inView[i])) {
        // A key twice (the first one counts), or a view in another order.
        if (inOrder.back().file == inView[i].file && inOrder.back().id == inView[i].id) continue;
        ordered = false;
      }
      inOrder.push_back(inView[i]);
    }
    if (ordered) {
      saved.AssignSorted(inOrder);
      return saved;
    }
  }
  // The entries of the record that rows with a translation still have, taken in
  // their order; the rows the record has not seen, as first seen, put among them.
  const SourceRecord& current = record.Record();
  const std::span<const RecordedSource> entries = current.Entries();
  std::vector<bool> kept(entries.size(), false);
  std::vector<RecordedSource> firstSeen;
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (!rows.IsLive(row) || !HasText(rows.Get(row, *fields.translated))) continue;
    const std::optional<RecordedSource> key = record.KeyOf(row);
    if (!key) continue;
    if (const std::optional<std::size_t> index = current.IndexOf(key->file, key->id)) {
      kept[*index] = true;
    } else if (const FieldValue original = rows.Get(row, *fields.original)) {
      firstSeen.push_back({key->file, key->id, *original});
    }
  }
  std::stable_sort(firstSeen.begin(), firstSeen.end(), KeyLess);
  firstSeen.erase(std::unique(firstSeen.begin(), firstSeen.end(),
                              [](const RecordedSource& a, const RecordedSource& b) { return a.file == b.file && a.id == b.id; }),
                  firstSeen.end());
  std::vector<RecordedSource> merged;
  merged.reserve(entries.size() + firstSeen.size());
  auto seen = firstSeen.begin();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!kept[i]) continue;
    while (seen != firstSeen.end() && KeyLess(*seen, entries[i])) merged.push_back(*seen++);
    merged.push_back(entries[i]);
  }
  merged.insert(merged.end(), seen, firstSeen.end());
  saved.AssignSorted(merged);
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
