/*
 * Compares, checks and sorts rows by a list of order fields. CompareOrderText ranks two texts,
 * Compare applies it field by field and lets the row id settle what is left equal, so two
 * different rows never tie. Sort runs on packed integer keys and falls back to Compare when keys
 * are equal, while IsSorted checks the same order in stretches. The keys and CompareOrderText must
 * fold letters alike, or Sort would produce an order that IsSorted rejects.
 */
#include "editor/table/row_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "editor/table/ordered_work.h"
#include "editor/table/stored_text.h"

namespace editor {
namespace {

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The first difference that survives folding decides, then length, and only then case. "Ab" sorts
// before "aB" because 'A' is the smaller byte, yet "aB" sorts before "Abc" because it is shorter.
// The result is 0 only for identical bytes.
int CompareOrderText(std::string_view a, std::string_view b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t n = std::min(a.size(), b.size());
  int tieBreak = 0;
  std::size_t i = 0;
  // Equal bytes decide nothing: step over them a word at a time.
  while (i + 8 <= n) {
    std::uint64_t wa, wb;
    std::memcpy(&wa, pa + i, 8);
    std::memcpy(&wb, pb + i, 8);
    // The words are compared only for equality, so the machine's byte order does not matter; the
    // byte loop below finds which byte differs.
    if (wa != wb) break;
    i += 8;
  }
  for (; i < n; ++i) {
    unsigned char ca = pa[i], cb = pb[i];
    if (ca == cb) continue;
    unsigned char fa = FoldAscii(ca), fb = FoldAscii(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    // Only the first case difference is kept, and a later letter or length difference overrules
    // it.
    if (tieBreak == 0) tieBreak = ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return tieBreak;
}

// " ResFile ;;ResID" gives the indexes of ResFile and ResID in that order. A field named twice is
// listed twice, and an empty text gives an empty list.
std::vector<std::size_t> ParseOrderFields(std::string_view text, const FieldSet& fields, bool skipUnknown) {
  std::vector<std::size_t> result;
  while (true) {
    std::size_t end = text.find(';');
    std::string_view name = Trim(text.substr(0, end));
    if (!name.empty()) {
      std::optional<std::size_t> index = fields.Find(TextToStored(name));
      if (index) {
        result.push_back(*index);
      } else if (!skipUnknown) {
        fields.IndexOf(name);  // raises "Field '<name>' not found"
      }
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

bool RowOrder::UsesField(std::size_t field) const {
  return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
}

// Missing values count as empty text. The lower row id goes first among rows equal in every field.
int RowOrder::Compare(RowId a, RowId b) const {
  if (a == b) return 0;
  for (std::size_t field : fields_) {
    FieldValue va = rows_->Get(a, field);
    FieldValue vb = rows_->Get(b, field);
    int result = CompareOrderText(va.value_or(std::string_view()), vb.value_or(std::string_view()));
    if (result != 0) return result;
  }
  return a < b ? -1 : 1;
}

bool RowOrder::IsSorted(std::span<const RowId> rows) const {
  // Each stretch is checked on its own, with the pair across its start, on the
  // worker threads: a table of a million rows opens in its order.
  constexpr std::size_t kStretch = 16384;
  // Rounds up, so 16385 rows make two stretches; no rows make none, and the result stays true.
  std::size_t stretches = (rows.size() + kStretch - 1) / kStretch;
  std::size_t workers = OrderedWorkers(stretches);
  // Elements are char because vector<bool> packs bits together, and workers writing neighbouring
  // slots would then race.
  std::vector<char> sorted(OrderedSlots(workers), true);
  bool all = true;
  RunInOrder(
      stretches, workers, sorted.size(),
      [&](std::size_t slot, std::size_t stretch) {
        std::size_t begin = stretch * kStretch;
        // Stretch 1 starts reading at row 16383, so the pair 16383 and 16384 is checked too.
        std::size_t from = begin == 0 ? 0 : begin - 1;
        sorted[slot] = IsSortedStretch(rows.subspan(from, std::min(rows.size(), begin + kStretch) - from));
      },
      [&](std::size_t slot, std::size_t) { all = all && sorted[slot]; });
  return all;
}

bool RowOrder::IsSortedStretch(std::span<const RowId> rows) const {
  std::vector<std::string_view> previous(fields_.size()), current(fields_.size());
  auto read = [this](RowId row, std::vector<std::string_view>& values) {
    for (std::size_t i = 0; i < fields_.size(); ++i) values[i] = rows_->Get(row, fields_[i]).value_or(std::string_view());
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    read(rows[i], current);
    if (i > 0) {
      int result = 0;
      for (std::size_t f = 0; f < fields_.size() && result == 0; ++f) result = CompareOrderText(previous[f], current[f]);
      // Applies the same id tie-break as Compare, on values already read.
      if (result > 0 || (result == 0 && rows[i - 1] > rows[i])) return false;
    }
    std::swap(previous, current);
  }
  return true;
}

}  // namespace editor

namespace editor {
namespace {

struct SortItem {
  std::uint64_t key[3];
  RowId row;
};

// Big-endian bytes `from`..`from + count` of the folded text into the key words,
// zero-padded: zero sorts first, as a shorter text does.
void PutFolded(std::uint64_t key[3], std::size_t from, std::string_view text) {
  unsigned char bytes[24] = {};
  // With `from` at 4, at most 20 bytes of the text fit; the rest is left to the full comparison.
  std::size_t count = std::min<std::size_t>(text.size(), 24 - from);
  for (std::size_t i = 0; i < count; ++i) bytes[from + i] = FoldAscii(static_cast<unsigned char>(text[i]));
  for (std::size_t w = 0; w < 3; ++w) {
    std::uint64_t word = 0;
    // The first byte lands in the highest bits, so comparing words as integers matches comparing
    // the bytes in order.
    for (std::size_t b = 0; b < 8; ++b) word = (word << 8) | bytes[8 * w + b];
    key[w] |= word;
  }
}

}  // namespace

void RowOrder::Sort(std::vector<RowId>& rows) const {
  if (fields_.empty()) {
    std::sort(rows.begin(), rows.end());
    return;
  }
  // Read the rows in the order they are stored, for the caches' sake.
  std::sort(rows.begin(), rows.end());
  auto text = [this](RowId row, std::size_t field) { return rows_->Get(row, field).value_or(std::string_view()); };

  // A first field of few distinct values is replaced by its rank among them.
  std::unordered_map<std::string_view, std::uint32_t> distinct;
  std::vector<std::uint32_t> valueOf;  // per row, the index of its value in `distinct`
  bool ranked = rows.size() >= 64;
  if (ranked) {
    valueOf.reserve(rows.size());
    for (RowId row : rows) {
      auto at = distinct.emplace(text(row, fields_[0]), static_cast<std::uint32_t>(distinct.size())).first;
      valueOf.push_back(at->second);
      // Gives up once ranking would not pay: 1600 rows allow at most 100 distinct values. The
      // partly filled `valueOf` is not read after that.
      if (distinct.size() > 4096 || distinct.size() > rows.size() / 16) {
        ranked = false;
        break;
      }
    }
  }
  std::vector<std::uint32_t> rankOf;
  if (ranked) {
    std::vector<std::string_view> values(distinct.size());
    for (const auto& [value, index] : distinct) values[index] = value;
    std::vector<std::uint32_t> byRank(values.size());
    for (std::uint32_t i = 0; i < byRank.size(); ++i) byRank[i] = i;
    // Distinct values never compare equal, so each gets its own rank.
    std::sort(byRank.begin(), byRank.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CompareOrderText(values[a], values[b]) < 0; });
    rankOf.resize(values.size());
    // Inverts `byRank`, turning a value's index into its rank.
    for (std::uint32_t rank = 0; rank < byRank.size(); ++rank) rankOf[byRank[rank]] = rank;
  }

  std::vector<SortItem> items(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SortItem& item = items[i];
    item.row = rows[i];
    item.key[0] = item.key[1] = item.key[2] = 0;
    if (ranked) {
      // The rank fills the upper four bytes and the second field starts at byte 4. Rank 2 with
      // "AB" gives 0x0000000261620000.
      item.key[0] = static_cast<std::uint64_t>(rankOf[valueOf[i]]) << 32;
      if (fields_.size() > 1) PutFolded(item.key, 4, text(item.row, fields_[1]));
    } else {
      // Without ranks the key holds the first field alone, since a tie there may still hide a
      // difference in case or beyond 24 bytes that must decide before the second field.
      PutFolded(item.key, 0, text(item.row, fields_[0]));
    }
  }
  std::sort(items.begin(), items.end(), [this](const SortItem& a, const SortItem& b) {
    if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
    if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
    if (a.key[2] != b.key[2]) return a.key[2] < b.key[2];
    // Equal keys do not prove equal rows, so the full comparison decides here.
    return Less(a.row, b.row);
  });
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = items[i].row;
}

}  // namespace editor
