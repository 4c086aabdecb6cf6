// The filter row: the cell parser and the row's expression, under UTF-8, CP936 and
// CP1252, and the expression handed on to the working table's filter parser.
//
// Input: a code page byte, then the cells' texts separated by 0x01 (at most four,
// for the columns ResFile, ResID, Original and Translated). The texts are made valid
// Text of the code page first, since that is all the grid can hand over.
// Checked: a refused cell's message is one of the seven texts followed by the cell's
// text, and the row reports the first refused cell; a read cell holds no condition
// exactly when it is blank, at most two otherwise, and lists have non-empty items;
// the expression of a read row is never refused by the table's filter parser and
// gives every row an answer.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/filter_row/filter_cell_parser.h"
#include "editor/filter_row/filter_row_expression.h"
#include "editor/table/field_set.h"
#include "editor/table/filter_expression.h"
#include "editor/table/store/row_store.h"
#include "fuzz_check.h"
#include "text/code_page.h"

namespace {

constexpr std::array<std::string_view, 7> kMessages = {
    editor::kQuoteIsAbsent,      editor::kParenExpected,     editor::kErrorInExpression,
    editor::kUnexpectedBeforeNull, editor::kUnexpectedAfterOperator, editor::kIncorrectExpression,
    editor::kUnexpectedAndOr};

constexpr std::array<const char*, 4> kFields = {"ResFile", "ResID", "Original", "Translated"};

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

void CheckCell(const std::string& cell, const editor::ParsedFilterCell& parsed) {
  if (!parsed.ok()) {
    bool known = false;
    for (std::string_view message : kMessages) {
      known = known || (parsed.error.size() == message.size() + cell.size() && parsed.error.starts_with(message) &&
                        parsed.error.ends_with(cell));
    }
    FUZZ_CHECK(known);
    FUZZ_CHECK(parsed.cell.conditions.empty());
    return;
  }
  FUZZ_CHECK(parsed.cell.conditions.size() <= 2);
  FUZZ_CHECK(parsed.cell.conditions.empty() == IsBlank(cell));
  for (const editor::FilterCondition& condition : parsed.cell.conditions) {
    const bool list = condition.op == editor::FilterOperator::InList || condition.op == editor::FilterOperator::NotInList;
    FUZZ_CHECK(list != condition.items.empty());
  }
}

editor::RowStore SampleRows() {
  editor::RowStore rows(4);
  using Row = std::vector<editor::FieldValue>;
  for (const Row& row : std::vector<Row>{{"vltrcClass", "clsA", "Page", "\xE9\xA1\xB5"},
                                         {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                                         {"", "it's", "a%b_c", "NULL"}}) {
    rows.Add(row);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  text::ScopedCodePage codePage(fuzz::CodePageOf(data[0]));
  const std::string_view input = fuzz::Bytes(data + 1, size - 1);

  std::vector<editor::FilterRowCell> cells;
  std::optional<std::size_t> firstRefused;
  std::string firstError;
  for (std::size_t start = 0; start <= input.size() && cells.size() < kFields.size();) {
    const std::size_t end = std::min(input.find('\x01', start), input.size());
    // What the grid hands over: Text the code page can hold.
    const std::string cell = text::FromUtf16(text::ToUtf16(input.substr(start, end - start)));
    const editor::ParsedFilterCell parsed = editor::ParseFilterCell(cell);
    CheckCell(cell, parsed);
    if (!parsed.ok() && !firstRefused) {
      firstRefused = cells.size();
      firstError = parsed.error;
    }
    cells.push_back({kFields[cells.size()], cell});
    start = end + 1;
  }

  const editor::FilterRowExpression built = editor::BuildFilterRowExpression(cells);
  if (firstRefused) {
    FUZZ_CHECK(!built.ok());
    FUZZ_CHECK(built.error == firstError);
    return 0;
  }
  FUZZ_CHECK(built.ok());
  if (built.expression.empty()) return 0;

  // The table must take whatever the filter row builds.
  const editor::FieldSet fields = editor::FieldSet::ResourceFields();
  const editor::RowStore rows = SampleRows();
  const editor::FilterExpression filter = editor::FilterExpression::Parse(built.expression, fields);
  for (editor::RowId row = 0; row < rows.SlotCount(); ++row) (void)filter.Matches(rows, row);
  return 0;
}
