// Writing the table file, byte for byte in the layout ADO writes: no byte-order
// mark and no XML declaration, CR LF line ends and tab indentation, single quotes,
// every row a pending insert. In values only & < > ' " and tab, CR, LF are escaped
// (as &#x26; &#x3c; &#x3e; &#x27; &#x22; &#x9; &#xD; &#xA;); a null field is an
// omitted attribute and an empty text F=''. An element's attributes continue on a
// new line once its line has grown past 105 bytes, as ADO's writer does. A field
// whose name is not a plain XML name is written as "c<index>" with its name in
// rs:name. A field read from a table file goes back with its declaration as read
// (its attribute name, type, width and the rest); a field of the table's own is an
// 8-bit string of its width.
#pragma once

#include <span>
#include <string>

#include "editor/table/field_set.h"
#include "editor/table/store/row_store.h"

namespace editor {

// The file's bytes for the rows `order` lists, in that order.
std::string FormatTableFile(const FieldSet& fields, const RowStore& rows, std::span<const RowId> order);

// Writes them to `path` through a temporary file, so that a failed save leaves any
// previous file whole (EFCreateError, EWriteError). The rows are formatted a piece
// at a time on worker threads and written as they come, never held whole.
void WriteTableFile(const std::string& path, const FieldSet& fields, const RowStore& rows,
                    std::span<const RowId> order);

}  // namespace editor
