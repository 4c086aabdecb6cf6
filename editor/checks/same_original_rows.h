// The rows of a table grouped by their Original, for "inconsistent": an index made
// once for a count of the rows (a hash of each row's Original, worked out on
// several threads, and a chain of the rows of each hash), through which the rows of
// one Original are found in the time their own number takes. The texts are read
// from the rows when asked, so that translations posted since count at once; a row
// whose Original changed is moved to its new chain by Follow, and rows added since
// the Build are looked through one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "editor/table/row_reader.h"

namespace editor::checks {

class SameOriginalRows {
 public:
  // Indexes the live rows of `rows` by their value of `originalField`.
  void Build(const RowReader& rows, std::size_t originalField);
  void Clear();
  bool BuiltFor(const RowReader& rows) const { return rows_ == &rows; }

  // The row's Original may have changed (a post).
  void Follow(const RowReader& rows, RowId row);

  // Calls `each` for every live row of `rows` (the store Build took) whose Original
  // is `original`.
  void ForEachRowOf(const RowReader& rows, std::string_view original, const std::function<void(RowId)>& each) const;

 private:
  std::uint32_t ChainOf(const RowReader& rows, RowId row) const;

  const RowReader* rows_ = nullptr;
  std::size_t field_ = 0;
  std::vector<std::uint32_t> heads_;  // by hash, the last row of its chain
  std::vector<std::uint32_t> next_;   // by row, the one before it in its chain
  std::vector<std::uint32_t> chain_;  // by row, the chain it is in (kNone: none)
};

}  // namespace editor::checks
