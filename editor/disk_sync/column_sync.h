// A column's record made from the working table right after the column and the
// language's files agree (an import into it, a Save of it), and the question the
// record answers: does a row's text differ from the files' text as last synced?
#pragma once

#include <cstddef>
#include <string_view>

#include "editor/disk_sync/sync_record.h"
#include "editor/table/row_reader.h"

namespace editor {
class TResourceTable;
}

namespace editor::disk_sync {

// The column's record after it took in, or wrote, `language`'s files from
// `appDir`: every catalogue file stamped as it lies now, and the hashes of the
// texts the column holds, grouped by ResFile (a null text as an empty one, as
// Save writes it). The table must
// be open.
ColumnSync RecordColumn(const TResourceTable& table, std::string_view appDir, std::string_view language,
                        std::string_view column);

// Whether `row` of the table holds in `column` (a field index) a text that is not
// its file's text as recorded: a null text never counts, nor does a row of a file
// the record does not know.
bool RowDiffers(const RowReader& rows, RowId row, std::size_t fileField, std::size_t idField, std::size_t column,
                const ColumnSync& sync);

// The rows of the table (whatever the filter) for which RowDiffers holds.
std::size_t CountDiffering(const TResourceTable& table, std::string_view column, const ColumnSync& sync);

}  // namespace editor::disk_sync
