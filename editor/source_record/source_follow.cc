#include "editor/source_record/source_follow.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "editor/checks/table_checks.h"
#include "editor/table/parallel_stretches.h"

namespace editor::sources {
namespace {

bool HasText(FieldValue value) { return value && !value->empty(); }

}  // namespace

std::size_t AdoptUnrecorded(const TResourceTable& table, RowRecord& record) {
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return 0;
  const RowStore& rows = table.Rows();
  // Every row known first (on several threads); the stretches then only read.
  record.Prepare(rows);
  std::vector<std::uint8_t> adopt(rows.SlotCount(), 0);
  std::vector<std::size_t> counts(StretchesFor(rows.SlotCount()), 0);
  ForStretches(rows.SlotCount(), counts.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
    for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
      if (!rows.IsLive(row) || !HasText(rows.Get(row, *fields.translated))) continue;
      if (!rows.Get(row, *fields.original) || record.MadeAgainstOf(rows, row) || !record.KeyOf(row)) continue;
      adopt[row] = 1;
      ++counts[piece];
    }
  });
  std::size_t total = 0;
  for (std::size_t count : counts) total += count;
  if (total == 0) return 0;
  // The record takes the entries in key order without sorting them; a key held by
  // several rows takes their last in row order, as a stable sort of the rows in
  // row order gives. The view, when it shows every row, is mostly in key order
  // already; otherwise (or when it is not) the rows go in row order.
  std::vector<RowId> from;
  from.reserve(total);
  const bool wholeView =
      !table.Filtered() && static_cast<std::size_t>(std::max(table.RowCount(), 0)) == rows.LiveCount();
  if (wholeView) {
    table.ForEachInView([&](RowId row) {
      if (adopt[row]) from.push_back(row);
    });
  }
  if (from.size() != total) {
    from.clear();
    for (RowId row = 0; row < rows.SlotCount(); ++row) {
      if (adopt[row]) from.push_back(row);
    }
  }
  std::vector<RecordedSource> adopted(from.size());
  auto fill = [&] {
    ForStretches(from.size(), StretchesFor(from.size()), [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        const std::optional<RecordedSource> key = record.KeyOf(from[i]);
        adopted[i] = {key->file, key->id, *rows.Get(from[i], *fields.original)};
      }
    });
  };
  fill();
  // Pairs in order on several threads; rows of one key out of row order are put in
  // row order here, where they are few.
  auto sameKey = [](const RecordedSource& a, const RecordedSource& b) { return a.file == b.file && a.id == b.id; };
  const std::size_t pairs = adopted.empty() ? 0 : adopted.size() - 1;
  std::vector<std::uint8_t> unsorted(StretchesFor(pairs), 0), unruly(unsorted.size(), 0);
  ForStretches(pairs, unsorted.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end && !unsorted[piece]; ++i) {
      if (sameKey(adopted[i], adopted[i + 1])) {
        if (from[i] > from[i + 1]) unruly[piece] = 1;
      } else if (!KeyLess(adopted[i], adopted[i + 1])) {
        unsorted[piece] = 1;
      }
    }
  });
  bool sorted = std::find(unsorted.begin(), unsorted.end(), 1) == unsorted.end();
  if (sorted && std::find(unruly.begin(), unruly.end(), 1) != unruly.end()) {
    for (std::size_t begin = 0; begin < adopted.size();) {
      std::size_t end = begin + 1;
      while (end < adopted.size() && sameKey(adopted[begin], adopted[end])) ++end;
      if (end - begin > 1) {
        std::vector<std::pair<RowId, RecordedSource>> run;
        for (std::size_t k = begin; k < end; ++k) run.emplace_back(from[k], adopted[k]);
        std::sort(run.begin(), run.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t k = begin; k < end; ++k) std::tie(from[k], adopted[k]) = run[k - begin];
      }
      begin = end;
    }
  }
  if (!sorted && wholeView) {
    // Row order then, as SetMany sorts it.
    std::sort(from.begin(), from.end());
    fill();
  }
  record.AdoptFor(adopted, from, sorted);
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
    std::vector<std::uint8_t> filled(next, 0);
    // Every row known first; then stretches of rows at once, each writing only its
    // rows' places.
    record.Prepare(rows);
    ForStretches(rows.SlotCount(), StretchesFor(rows.SlotCount()), [&](std::size_t, std::size_t begin, std::size_t end) {
      for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
        if (place[row] == kNone || !HasText(rows.Get(row, *fields.translated))) continue;
        std::optional<RecordedSource> entry = record.KeyOf(row);
        std::optional<std::string_view> source = record.MadeAgainstOf(rows, row);
        if (!source) source = rows.Get(row, *fields.original);
        if (!entry || !source) continue;
        entry->source = *source;
        inView[place[row]] = *entry;
        filled[place[row]] = 1;
      }
    });
    std::vector<std::uint32_t> at;  // the places filled, in order
    at.reserve(next);
    for (std::uint32_t i = 0; i < next; ++i) {
      if (filled[i]) at.push_back(i);
    }
    // Each entry against the one before it, on several threads: a key twice (the
    // first one counts) is dropped, a view in another order spoils the whole.
    std::vector<std::uint8_t> twice(at.size(), 0);
    const std::size_t pairs = at.empty() ? 0 : at.size() - 1;
    std::vector<std::uint8_t> unordered(StretchesFor(pairs), 0);
    ForStretches(pairs, unordered.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end && !unordered[piece]; ++k) {
        const RecordedSource &before = inView[at[k]], &entry = inView[at[k + 1]];
        if (KeyLess(before, entry)) continue;
        if (before.file == entry.file && before.id == entry.id) {
          twice[k + 1] = 1;
        } else {
          unordered[piece] = 1;
        }
      }
    });
    const bool ordered = std::find(unordered.begin(), unordered.end(), 1) == unordered.end();
    std::vector<RecordedSource> inOrder;
    if (ordered) {
      inOrder.reserve(at.size());
      for (std::size_t k = 0; k < at.size(); ++k) {
        if (!twice[k]) inOrder.push_back(inView[at[k]]);
      }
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

namespace {

// A row whose translation was made against another text than its Original (or
// against an Original gone): what it was made against, offered to strings whose
// Original that is.
checks::MadeAgainst OfferedAs(const RowStore& rows, RowRecord& record, RowId row, std::size_t original,
                              std::size_t translated) {
  if (!rows.IsLive(row) || !HasText(rows.Get(row, translated))) return std::nullopt;
  const checks::MadeAgainst madeAgainst = record.MadeAgainstOf(rows, row);
  if (madeAgainst && madeAgainst != rows.Get(row, original)) return madeAgainst;
  return std::nullopt;
}

// The original of an untranslated row that may take an offer; none otherwise.
FieldValue AskingOriginal(const RowStore& rows, RowId row, std::size_t original, std::size_t translated) {
  if (!rows.IsLive(row) || HasText(rows.Get(row, translated))) return std::nullopt;
  const FieldValue text = rows.Get(row, original);
  return HasText(text) ? text : std::nullopt;
}

Offer OfferOf(const TResourceTable& table, RowId from, std::size_t translated) {
  const RowStore& rows = table.Rows();
  Offer offer;
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  offer.file = std::string(rows.Get(from, fileField).value_or(""));
  offer.id = std::string(rows.Get(from, idField).value_or(""));
  offer.translation = std::string(*rows.Get(from, translated));
  return offer;
}

}  // namespace

std::optional<Offer> OfferFor(const TResourceTable& table, RowRecord& record, RowId row) {
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return std::nullopt;
  const RowStore& rows = table.Rows();
  const FieldValue asking = AskingOriginal(rows, row, *fields.original, *fields.translated);
  if (!asking) return std::nullopt;
  // The first row in row order that fits, as the index of Offers keeps it.
  record.Prepare(rows);
  constexpr RowId kNone = ~RowId{0};
  std::vector<RowId> firstIn(StretchesFor(rows.SlotCount()), kNone);
  ForStretches(rows.SlotCount(), firstIn.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
    for (RowId r = static_cast<RowId>(begin); r < end; ++r) {
      const checks::MadeAgainst offered = OfferedAs(rows, record, r, *fields.original, *fields.translated);
      if (offered && *offered == *asking) {
        firstIn[piece] = r;
        return;
      }
    }
  });
  for (RowId from : firstIn) {
    if (from != kNone) return OfferOf(table, from, *fields.translated);
  }
  return std::nullopt;
}

Offers::Offers(const TResourceTable& table, RowRecord& record) : table_(table) {
  const checks::CheckedFields fields = checks::FieldsOf(table);
  original_ = fields.original;
  translated_ = fields.translated;
  if (!original_ || !translated_) return;
  const RowStore& rows = table.Rows();
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    if (const checks::MadeAgainst offered = OfferedAs(rows, record, row, *original_, *translated_)) {
      byMadeAgainst_.emplace(std::string(*offered), row);
    }
  }
}

std::optional<Offer> Offers::For(RowId row) const {
  if (!original_ || !translated_) return std::nullopt;
  const FieldValue original = AskingOriginal(table_.Rows(), row, *original_, *translated_);
  if (!original) return std::nullopt;
  const auto found = byMadeAgainst_.find(std::string(*original));
  if (found == byMadeAgainst_.end()) return std::nullopt;
  return OfferOf(table_, found->second, *translated_);
}

}  // namespace editor::sources
