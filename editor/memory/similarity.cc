/*
 * Compares two sequences of unit numbers by edit distance. UnitDistance with PercentOf gives the
 * score and keeps a single row of the table; DifferingUnitsOf keeps the whole table, so that it
 * can walk back through it and tell which positions differ. The functions share no state.
 */
#include "editor/memory/similarity.h"

#include <algorithm>

namespace editor::memory {

std::uint32_t UnitDistance(std::span<const TokenId> a, std::span<const TokenId> b) {
  // The distance is the same both ways, so the swap just makes the row the shorter one.
  if (a.size() < b.size()) std::swap(a, b);
  // One row of the table, over the shorter sequence; texts have tens of units.
  constexpr std::size_t kOnStack = 64;
  std::uint32_t stackRow[kOnStack + 1];
  std::vector<std::uint32_t> heapRow;
  std::uint32_t* row = stackRow;
  if (b.size() > kOnStack) {
    heapRow.resize(b.size() + 1);
    row = heapRow.data();
  }
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<std::uint32_t>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::uint32_t diagonal = row[0];
    row[0] = static_cast<std::uint32_t>(i);
    const TokenId unit = a[i - 1];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: it is the diagonal neighbour of the next column.
      const std::uint32_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (unit == b[j - 1] ? 0u : 1u)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

int PercentOf(std::uint32_t distance, std::size_t a, std::size_t b) {
  const std::size_t longer = std::max(a, b);
  if (longer == 0) return 100;
  // Rounds down: a distance of 2 between 7 and 5 units gives 100 * 5 / 7 = 71.
  return static_cast<int>(100 * (longer - std::min<std::size_t>(distance, longer)) / longer);
}

DifferingUnits DifferingUnitsOf(std::span<const TokenId> a, std::span<const TokenId> b) {
  const std::size_t n = a.size(), m = b.size();
  DifferingUnits differing;
  // 2048 by 2048 units are exactly the limit and are still aligned.
  if (n * m > kMostAlignedCells) {  // too long to align: every unit differs
    for (std::uint32_t i = 0; i < n; ++i) differing.inA.push_back(i);
    for (std::uint32_t j = 0; j < m; ++j) differing.inB.push_back(j);
    return differing;
  }
  std::vector<std::uint32_t> table((n + 1) * (m + 1));
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<std::uint32_t>(i);
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = static_cast<std::uint32_t>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0u : 1u)});
    }
  }
  std::size_t i = n, j = m;
  while (i > 0 || j > 0) {
    // Walks back from the last corner; where costs tie, a replacement goes before a drop and a
    // drop before an insertion. For 1 2 3 against 1 4 3 5 it finds 5 inserted and 2 replaced by 4,
    // so inA is {1} and inB is {1, 3}.
    if (i > 0 && j > 0 && a[i - 1] == b[j - 1] && at(i, j) == at(i - 1, j - 1)) {
      --i, --j;
    } else if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
      differing.inA.push_back(static_cast<std::uint32_t>(--i));
      differing.inB.push_back(static_cast<std::uint32_t>(--j));
    } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
      differing.inA.push_back(static_cast<std::uint32_t>(--i));
    } else {
      differing.inB.push_back(static_cast<std::uint32_t>(--j));
    }
  }
  std::reverse(differing.inA.begin(), differing.inA.end());
  std::reverse(differing.inB.begin(), differing.inB.end());
  return differing;
}

}  // namespace editor::memory
