#include "editor/checks/findings_cache.h"

#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/parallel_for.h"

namespace editor::checks {
namespace {

// What the made-against text adds to a row's summary is whether the row is stale
// (an Original that is not the one recorded): the hash covers that alone, so a
// record that takes in the Originals as they stand (a translation seen for the
// first time) leaves every summary as it was, unchecked.
std::uint64_t HashOf(StoredText original, StoredText translated, MadeAgainst madeAgainst, bool otherScript) {
  const std::hash<std::string_view> hash;
  std::uint64_t h = original ? hash(*original) * 0x9E3779B97F4A7C15ull + 1 : 2;
  h ^= (translated ? hash(*translated) + 3 : 4) + (h << 6) + (h >> 2);
  if (original && madeAgainst && *madeAgainst != *original) h ^= 0xC2B2AE3D27D4EB4Full + 5 + (h << 6) + (h >> 2);
  if (otherScript) h ^= 0x165667B19E3779F9ull + 7 + (h << 6) + (h >> 2);
  return h == 0 ? 1 : h;
}

StoredText FieldOf(const RowReader& rows, RowId row, const std::optional<std::size_t>& field) {
  if (!field || *field >= rows.FieldCount() || !rows.IsLive(row)) return std::nullopt;
  return rows.Get(row, *field);
}

// The summary of a pair as the checker's findings give it. A pair without a
// translation has no finding but "untranslated" (when the original has a text),
// so it needs no check: the common case of a language just added.
std::uint8_t SummaryBits(StoredText original, StoredText translated, MadeAgainst madeAgainst,
                         TranslationChecker& checker, Findings& scratch) {
  if (!translated || translated->empty()) {
    return RowSummary{.untranslated = original && !original->empty()}.Bits();
  }
  checker.Check(original, translated, madeAgainst, scratch);
  return Summarize(translated, scratch).Bits();
}

// Rows a worker takes at a time: enough to make taking them cheap, few enough that
// the workers finish close together.
constexpr std::size_t kStretch = 4096;

}  // namespace

StoredText FindingsCache::Original(const RowReader& rows, RowId row) const { return FieldOf(rows, row, fields_.original); }

StoredText FindingsCache::Translated(const RowReader& rows, RowId row) const {
  return FieldOf(rows, row, fields_.translated);
}

MadeAgainst FindingsCache::MadeAgainstOf(const RowReader& rows, RowId row) const {
  return sources_ && rows.IsLive(row) ? sources_->MadeAgainstOf(rows, row) : std::nullopt;
}

void FindingsCache::Update(const RowReader& rows, RowId row, Entry& entry, Entry& before, TranslationChecker& checker,
                           Findings& scratch) const {
  const StoredText original = Original(rows, row);
  const StoredText translated = Translated(rows, row);
  const MadeAgainst madeAgainst = MadeAgainstOf(rows, row);
  const std::uint64_t hash = HashOf(original, translated, madeAgainst, otherScript_);
  if (entry.hash == hash) return;
  std::swap(entry, before);
  if (entry.hash == hash) return;
  entry.bits = SummaryBits(original, translated, madeAgainst, checker, scratch);
  entry.hash = hash;
}

void FindingsCache::Grow(std::size_t slots) {
  if (entries_.size() < slots) entries_.resize(slots);
  if (before_.size() < slots) before_.resize(slots);
}

void FindingsCache::SetTranslationInOtherScript(bool other) {
  if (other == otherScript_) return;
  otherScript_ = other;
  checker_.SetTranslationInOtherScript(other);
}

RowSummary FindingsCache::Summary(const RowReader& rows, RowId row) {
  if (!fields_.original || !fields_.translated) return {};
  if (row >= entries_.size()) Grow(std::max<std::size_t>(rows.SlotCount(), row + 1));
  Entry& entry = entries_[row];
  Update(rows, row, entry, before_[row], checker_, scratch_);
  return RowSummary::FromBits(entry.bits);
}

void FindingsCache::Refresh(const RowReader& rows) {
  if (!fields_.original || !fields_.translated) return;
  const std::size_t slots = rows.SlotCount();
  Grow(slots);
  if (sources_) sources_->Prepare(rows);
  // Each worker writes only the entries of the stretches it takes, and reads the
  // store, which nobody writes meanwhile.
  std::atomic<std::size_t> next{0};
  platform::OnWorkers(platform::PiecesFor(rows.LiveCount(), 32768), [&](std::size_t) {
    TranslationChecker checker;
    checker.SetTranslationInOtherScript(otherScript_);
    Findings scratch;
    for (std::size_t begin; (begin = next.fetch_add(kStretch, std::memory_order_relaxed)) < slots;) {
      const std::size_t end = std::min(slots, begin + kStretch);
      for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
        if (rows.IsLive(row)) Update(rows, row, entries_[row], before_[row], checker, scratch);
      }
    }
  });
}

std::optional<RowSummary> FindingsCache::Known(RowId row) const {
  if (row >= entries_.size() || entries_[row].hash == 0) return std::nullopt;
  return RowSummary::FromBits(entries_[row].bits);
}

Findings FindingsCache::FindingsOf(const RowReader& rows, RowId row) {
  return FindingsWith(rows, row, Translated(rows, row));
}

Findings FindingsCache::FindingsWith(const RowReader& rows, RowId row, StoredText translated) {
  if (!fields_.original || !fields_.translated) return {};
  Findings findings;
  checker_.Check(Original(rows, row), translated, MadeAgainstOf(rows, row), findings);
  return findings;
}

}  // namespace editor::checks
