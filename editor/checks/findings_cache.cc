#include "editor/checks/findings_cache.h"

#include <functional>
#include <string_view>

namespace editor::checks {
namespace {

std::uint64_t HashOf(StoredText original, StoredText translated) {
  const std::hash<std::string_view> hash;
  std::uint64_t h = original ? hash(*original) * 0x9E3779B97F4A7C15ull + 1 : 2;
  h ^= (translated ? hash(*translated) + 3 : 4) + (h << 6) + (h >> 2);
  return h == 0 ? 1 : h;
}

StoredText FieldOf(const RowStore& rows, RowId row, const std::optional<std::size_t>& field) {
  if (!field || *field >= rows.FieldCount() || !rows.IsLive(row)) return std::nullopt;
  return rows.Get(row, *field);
}

}  // namespace

StoredText FindingsCache::Original(const RowStore& rows, RowId row) const { return FieldOf(rows, row, fields_.original); }

StoredText FindingsCache::Translated(const RowStore& rows, RowId row) const {
  return FieldOf(rows, row, fields_.translated);
}

RowSummary FindingsCache::Summary(const RowStore& rows, RowId row) {
  if (!fields_.original || !fields_.translated) return {};
  const StoredText original = Original(rows, row);
  const StoredText translated = Translated(rows, row);
  const std::uint64_t hash = HashOf(original, translated);
  if (row >= entries_.size()) entries_.resize(std::max<std::size_t>(rows.SlotCount(), row + 1));
  Entry& entry = entries_[row];
  if (entry.hash != hash) {
    checker_.Check(original, translated, scratch_);
    entry.hash = hash;
    entry.bits = Summarize(translated, scratch_).Bits();
  }
  return RowSummary::FromBits(entry.bits);
}

std::optional<RowSummary> FindingsCache::Known(RowId row) const {
  if (row >= entries_.size() || entries_[row].hash == 0) return std::nullopt;
  return RowSummary::FromBits(entries_[row].bits);
}

Findings FindingsCache::FindingsOf(const RowStore& rows, RowId row) {
  return FindingsWith(rows, row, Translated(rows, row));
}

Findings FindingsCache::FindingsWith(const RowStore& rows, RowId row, StoredText translated) {
  if (!fields_.original || !fields_.translated) return {};
  Findings findings;
  checker_.Check(Original(rows, row), translated, findings);
  return findings;
}

}  // namespace editor::checks
