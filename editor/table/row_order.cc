/*
 * Parses the text that names the order fields, compares two rows by those fields, and tests
 * whether a list of rows already stands in that order. The row comparison and the sorted test both
 * rest on the same text comparison and both settle ties by row id, so they agree.
 */
#include "editor/table/row_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/table/stored_text.h"
#include "platform/parallel_for.h"

namespace editor {
namespace {

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The first pair of bytes that still differ once folded decides, then the length, then the first
// difference in case. So "Ab" sorts before "ab", as 65 is less than 97, yet "ab" sorts before
// "Abc", because length is asked first.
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
    // The words only tell equal from unequal, as their numeric order depends on the machine's byte
    // order; the byte loop finds the deciding byte.
    if (wa != wb) break;
    i += 8;
  }
  for (; i < n; ++i) {
    unsigned char ca = pa[i], cb = pb[i];
    if (ca == cb) continue;
    unsigned char fa = FoldAscii(ca), fb = FoldAscii(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    if (tieBreak == 0) tieBreak = ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return tieBreak;
}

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

int RowOrder::Compare(RowId a, RowId b) const {
  if (a == b) return 0;
  for (std::size_t field : fields_) {
    FieldValue va = rows_->Get(a, field);
    FieldValue vb = rows_->Get(b, field);
    int result = CompareOrderText(va.value_or(std::string_view()), vb.value_or(std::string_view()));
    if (result != 0) return result;
  }
  // Ids make the order total: two different rows never compare as equal.
  return a < b ? -1 : 1;
}

bool RowOrder::IsSorted(std::span<const RowId> rows) const {
  // Each piece is checked on its own, with the pair across its start, on several
  // threads: a table of a million rows opens in its order.
  const std::size_t pieces = platform::PiecesFor(rows.size(), 1 << 14, 7);
  // Entries are char, not bool: threads write neighbouring entries at once, and a vector of bool
  // would pack those into shared bytes.
  std::vector<char> sorted(pieces, true);
  platform::ParallelFor(rows.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    // A piece that begins at 16384 starts from row 16383, so the pair across the cut is checked
    // too.
    const std::size_t from = begin == 0 ? 0 : begin - 1;
    sorted[piece] = IsSortedPiece(rows.subspan(from, end - from));
  });
  return std::all_of(sorted.begin(), sorted.end(), [](char piece) { return piece != 0; });
}

bool RowOrder::IsSortedPiece(std::span<const RowId> rows) const {
  std::vector<std::string_view> previous(fields_.size()), current(fields_.size());
  auto read = [this](RowId row, std::vector<std::string_view>& values) {
    for (std::size_t i = 0; i < fields_.size(); ++i) values[i] = rows_->Get(row, fields_[i]).value_or(std::string_view());
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    read(rows[i], current);
    if (i > 0) {
      int result = 0;
      for (std::size_t f = 0; f < fields_.size() && result == 0; ++f) result = CompareOrderText(previous[f], current[f]);
      if (result > 0 || (result == 0 && rows[i - 1] > rows[i])) return false;
    }
    // Swapping keeps this row's values as the previous ones without reading them again; the next
    // read overwrites the other set.
    std::swap(previous, current);
  }
  return true;
}

}  // namespace editor
