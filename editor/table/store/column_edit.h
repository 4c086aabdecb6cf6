// Setting one field of many rows at once, as one operation of the store.
//
// SetFieldOfRows gives each of `rows` (live, all different) the value at the same
// index of `values` in `field`, with the outcome SetField gives row by row. The new
// blocks are written on several threads into room of the store's own and handed to
// it at once (RowStoreAdoption); a value that fits where the old one lies is
// written there. Returns whether any value changed.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "editor/table/row_id.h"
#include "editor/table/store/row_store.h"

namespace editor {

bool SetFieldOfRows(RowStore& store, std::size_t field, std::span<const RowId> rows,
                    std::span<const std::string_view> values);

}  // namespace editor
