// The table file reader, first on the bytes and then through the working table.
//
// Checked: a file is either read or refused with EOleException saying it is not a
// saved record set, and read from a file in small blocks the same way; what is
// read has fields, and values that are standard UTF-8;
// writing what was read and reading that again gives the same fields, widths,
// declarations and values; a table opened from the bytes can be walked to its end, every field of
// every row read, and a row looked up by its key.
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/table_file_reader.h"
#include "editor/table/table_file_writer.h"
#include "fuzz_check.h"
#include "platform/failures.h"
#include "text/utf8.h"

namespace {

const std::string kName = "Parlivo.XML";

const fuzz::MemoryFile& TableFile() {
  static const fuzz::MemoryFile file("table_file_fuzz");
  return file;
}

std::vector<editor::RowId> LiveRows(const editor::RowStore& rows) {
  std::vector<editor::RowId> live;
  for (editor::RowId row = 0; row < rows.SlotCount(); ++row) {
    if (rows.IsLive(row)) live.push_back(row);
  }
  return live;
}

void CheckSame(const editor::TableFileContent& a, const editor::TableFileContent& b) {
  FUZZ_CHECK(a.fields.Count() == b.fields.Count());
  for (std::size_t f = 0; f < a.fields.Count(); ++f) {
    FUZZ_CHECK(a.fields[f].name == b.fields[f].name);
    FUZZ_CHECK(a.fields[f].width == b.fields[f].width);
    FUZZ_CHECK(a.fields[f].form == b.fields[f].form);
    FUZZ_CHECK((a.fields[f].declared == nullptr) == (b.fields[f].declared == nullptr));
    if (a.fields[f].declared) {
      FUZZ_CHECK(a.fields[f].declared->type == b.fields[f].declared->type);
      FUZZ_CHECK(a.fields[f].declared->hasDatatype == b.fields[f].declared->hasDatatype);
      FUZZ_CHECK(a.fields[f].declared->datatype == b.fields[f].declared->datatype);
    }
  }
  const std::vector<editor::RowId> rowsA = LiveRows(a.rows), rowsB = LiveRows(b.rows);
  FUZZ_CHECK(rowsA.size() == rowsB.size());
  for (std::size_t r = 0; r < rowsA.size(); ++r) {
    for (std::size_t f = 0; f < a.fields.Count(); ++f) {
      FUZZ_CHECK(a.rows.Get(rowsA[r], f) == b.rows.Get(rowsB[r], f));
    }
  }
}

void WalkTable() {
  editor::TResourceTable table;
  try {
    table.OpenFromFile(TableFile().Path());
  } catch (const platform::EOleException&) {
    FUZZ_CHECK(false);  // the bytes were read once already
  }
  FUZZ_CHECK(table.IsOpen());
  table.MoveToFirst();
  std::size_t walked = 0;
  std::string firstFile, firstId;
  const bool keyed = table.FieldCount() >= 2 && table.FieldName(0) == "ResFile" && table.FieldName(1) == "ResID";
  while (!table.AtEnd()) {
    FUZZ_CHECK(table.CurrentPosition().has_value());
    for (std::size_t f = 0; f < table.FieldCount(); ++f) {
      const text::Text value = table.ViewFieldText(*table.CurrentPosition(), f);
      FUZZ_CHECK(value.size() <= table.FieldWidth(f));
    }
    // A key with a NUL or a null part cannot be typed, so it is not looked for.
    if (walked == 0 && keyed && !table.FieldIsNull("ResFile") && !table.FieldIsNull("ResID")) {
      firstFile = table.FieldText("ResFile");
      firstId = table.FieldText("ResID");
      if (firstFile.find('\0') != std::string::npos || firstId.find('\0') != std::string::npos) firstFile.clear();
    }
    ++walked;
    table.MoveToNext();
  }
  FUZZ_CHECK(static_cast<int>(walked) == table.RowCount());
  if (!firstFile.empty()) FUZZ_CHECK(table.FindRow(firstFile, firstId));
}

// What a refusal says after naming the file.
std::string_view Reason(std::string_view message) {
  constexpr std::string_view kSays = "\" is not a saved record set: ";
  std::size_t at = message.find(kSays);
  FUZZ_CHECK(at != std::string_view::npos);
  return message.substr(at + kSays.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(fuzz::Bytes(data, size));
  editor::TableFileContent content;
  std::string refusal;
  try {
    content = editor::ParseTableFile(bytes, kName);
  } catch (const platform::EOleException& failure) {
    FUZZ_CHECK(std::string_view(failure.what()).starts_with("The table file \"" + kName + "\" is not a saved record set: "));
    refusal = failure.what();
  }
  // The same bytes read from a file in small blocks give the same rows or the same refusal.
  TableFile().Rewrite(bytes);
  try {
    editor::TableFileContent fromFile = editor::ReadTableFile(TableFile().Path(), 16 + size % 61);
    FUZZ_CHECK(refusal.empty());
    CheckSame(content, fromFile);
  } catch (const platform::EOleException& failure) {
    FUZZ_CHECK(!refusal.empty() && Reason(failure.what()) == Reason(refusal));
  }
  if (!refusal.empty()) return 0;

  FUZZ_CHECK(content.fields.Count() > 0);
  FUZZ_CHECK(content.rows.FieldCount() == content.fields.Count());
  const std::vector<editor::RowId> rows = LiveRows(content.rows);
  for (editor::RowId row : rows) {
    for (std::size_t f = 0; f < content.fields.Count(); ++f) {
      if (editor::FieldValue value = content.rows.Get(row, f)) FUZZ_CHECK(text::IsStrictUtf8(*value));
    }
  }

  const std::string written = editor::FormatTableFile(content.fields, content.rows, rows);
  CheckSame(content, editor::ParseTableFile(written, kName));

  WalkTable();
  return 0;
}
