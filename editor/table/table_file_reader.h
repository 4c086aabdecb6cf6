// Reading the table file: a record set saved in the XML persistence format.
//
// Accepted: UTF-8 with or without a byte-order mark and UTF-16 with one; either
// quote character; named and numeric character references; raw tabs and line
// breaks in values, kept as they are; any namespace prefixes, matched by URI.
// Fields come from the schema in rs:number order, named by rs:name where present;
// an 8-bit string field's (rs:dbtype='str') width is its dt:maxLength; wide
// strings and other types are held as texts of unlimited width.
// The rows are the plain rows, each update's rs:original row with the update's
// attributes laid over it (rs:forcenull naming the fields that became null) and
// the inserted rows, in document order; rows under rs:delete are left out.
// Values become the table's UTF-8, whole (reads cut them at the width).
#pragma once

#include <cstddef>
#include <string>

#include "editor/table/field_set.h"
#include "editor/table/row_store.h"

namespace editor {

struct TableFileContent {
  FieldSet fields;
  RowStore rows;
};

// EFOpenError or EReadError when the file cannot be read; EOleException when it
// does not hold a saved record set, saying what is wrong and at which line.
// A UTF-8 file without NUL bytes is read as it comes and its runs of rows
// afterwards a piece at a time, on worker threads, so that it is never held whole;
// any other file is converted in memory first.
TableFileContent ReadTableFile(const std::string& path);
// The same reading the file in blocks of `blockBytes` (small ones test the seams).
TableFileContent ReadTableFile(const std::string& path, std::size_t blockBytes);

// The same for a file's bytes; `fileName` names the file in messages.
TableFileContent ParseTableFile(std::string bytes, const std::string& fileName);

}  // namespace editor
