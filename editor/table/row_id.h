// Row ids, and the one marker for "none" among the 32-bit ids and indexes of the
// table (rows, slabs, entries): all ones, which no id reaches.
#pragma once

#include <cstdint>

namespace editor {

using RowId = std::uint32_t;
inline constexpr std::uint32_t kNoId = 0xFFFFFFFF;

}  // namespace editor
