// How alike two texts are, as translation memories measure it: the edit distance
// over their units (tokens.h; a word, a placeable or a mark inserted, deleted or
// replaced costs one), as a percentage of the longer one's units:
//
//   percent = floor(100 * (longer - distance) / longer)
//
// so that "Export to PDF" and "Export to HTML" are 66 % alike, whatever the
// words' lengths. Two texts without units are 100 % alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace editor::memory {

using TokenId = std::uint32_t;

// The edit distance between two sequences of units.
std::uint32_t UnitDistance(std::span<const TokenId> a, std::span<const TokenId> b);

// The percentage for `distance` between sequences of `a` and `b` units.
int PercentOf(std::uint32_t distance, std::size_t a, std::size_t b);

// The positions of `b`'s units that an alignment of least cost does not take
// unchanged from `a` (replaced or inserted), and those of `a`'s it drops or
// replaces: the words to highlight on either side. Texts whose alignment would
// take more than kMostAlignedCells steps differ in every unit.
inline constexpr std::size_t kMostAlignedCells = std::size_t{1} << 22;
struct DifferingUnits {
  std::vector<std::uint32_t> inA;
  std::vector<std::uint32_t> inB;
};
DifferingUnits DifferingUnitsOf(std::span<const TokenId> a, std::span<const TokenId> b);

}  // namespace editor::memory
