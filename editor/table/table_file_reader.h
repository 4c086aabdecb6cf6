// Reading the table file: a record set saved in the XML persistence format.
//
// Accepted: UTF-8 with or without a byte-order mark, UTF-16 with one or told by
// its first character, and any encoding an XML declaration names that iconv
// knows; either quote character; named and numeric character references; raw
// tabs, line breaks and other control characters (NUL too) in values, kept as
// they are; any namespace prefixes, matched by URI.
// Fields come from the schema: those of the row's s:ElementType in rs:number
// order, or those it refers to (<s:attribute type=.../>) in the order of the
// references; named by rs:name where present. An 8-bit string field's
// (rs:dbtype='str') width is its dt:maxLength; wide strings and other types are
// held as texts of unlimited width. Each field keeps its declaration as read, for
// the writer. A bin.hex value is its digits, without the white space ADO wraps
// long ones with; other values keep their text as it is (numbers and dates too).
// The rows are the plain rows, each update's rs:original row with the update's
// attributes laid over it (rs:forcenull naming the fields that became null) and
// the inserted rows, in document order; rows under rs:delete are left out.
// Values become the table's UTF-8, whole (reads cut them at the width).
//
// Refused, saying what and where: text that is not well-formed (a byte invalid in
// its encoding, a reference to no character such as &#0;, a NUL byte outside any
// value, a second root element), and what is not a record set.
#pragma once

#include <cstddef>
#include <string>

#include "editor/table/field_set.h"
#include "editor/table/store/row_store.h"

namespace editor {

struct TableFileContent {
  FieldSet fields;
  RowStore rows;
};

// EFOpenError or EReadError when the file cannot be read; EOleException when it
// does not hold a saved record set, saying what is wrong and at which line.
// A UTF-8 file without NUL bytes is read as it comes and its runs of rows
// afterwards a piece at a time, on worker threads, so that it is never held whole;
// a NUL byte outside any value stops the reading there, so that a zero-filled or
// padded file is refused in a block's memory. Any other file is converted in
// memory first.
TableFileContent ReadTableFile(const std::string& path);
// The same reading the file in blocks of `blockBytes` (small ones test the seams).
TableFileContent ReadTableFile(const std::string& path, std::size_t blockBytes);

// The same for a file's bytes; `fileName` names the file in messages.
TableFileContent ParseTableFile(std::string bytes, const std::string& fileName);

}  // namespace editor
