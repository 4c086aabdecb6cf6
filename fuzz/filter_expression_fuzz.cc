// The working table's filter criteria: parser and evaluator, under UTF-8, CP936 and
// CP1252.
//
// Input: a code page byte, the expression, then after a NUL the texts of one more
// row (fields separated by 0x01; a field of the single byte 0x02 is null).
// Checked: an expression is either read or refused with EOleException naming a
// position inside the text (one past its end at most); a read expression gives every
// row an answer, the same for "(e)" and "(e) AND (e)", and the opposite for
// "NOT (e)" (which may only be refused for the depth of its brackets).
#include <optional>
#include <string>
#include <vector>

#include "editor/table/field_set.h"
#include "editor/table/filter_expression.h"
#include "editor/table/store/row_store.h"
#include "fuzz_check.h"
#include "platform/failures.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kRefusal = "The filter cannot be read at position ";

// Standard UTF-8 as the table holds it; anything else through the lenient decoder.
std::string Held(std::string_view bytes) {
  if (text::IsStrictUtf8(bytes)) return std::string(bytes);
  return text::FromUtf16(text::ToUtf16(bytes, "UTF-8"), "UTF-8");
}

editor::RowStore SampleRows(std::string_view extra) {
  editor::RowStore rows(4);
  using Row = std::vector<editor::FieldValue>;
  const std::vector<Row> fixed = {
      {"vltrcClass", "clsPageHeader", "Page header", "\xE9\xA1\xB5\xE7\x9C\x89"},
      {"vltrcDesgn", "dsgnA_1", "%50 _off*", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", "", "", ""},
      {"VLTRCCLASS", "O'Brien", "\xC3\x84pfel \xD0\x9F\xD0\xA0\xD0\x98", "\xCE\xA3\xCE\xAF"},
  };
  for (const Row& row : fixed) rows.Add(row);

  std::vector<std::string> texts;
  Row values;
  std::size_t start = 0;
  while (values.size() < 4) {
    std::size_t end = std::min(extra.find('\x01', start), extra.size());
    std::string_view piece = start <= extra.size() ? extra.substr(start, end - start) : std::string_view();
    texts.push_back(Held(piece));
    start = end + 1;
    values.emplace_back();
  }
  for (std::size_t f = 0; f < 4; ++f) {
    if (texts[f] != "\x02") values[f] = texts[f];
  }
  rows.Add(values);
  return rows;
}

// The answer for every row, or nothing when the expression is refused.
std::optional<std::vector<bool>> Evaluate(std::string_view expression, const editor::FieldSet& fields,
                                          const editor::RowStore& rows, std::string* refusal = nullptr) {
  try {
    const editor::FilterExpression filter = editor::FilterExpression::Parse(expression, fields);
    std::vector<bool> answers;
    for (editor::RowId row = 0; row < rows.SlotCount(); ++row) answers.push_back(filter.Matches(rows, row));
    if (filter.LetsAllThrough()) {
      for (bool answer : answers) FUZZ_CHECK(answer);
    }
    return answers;
  } catch (const platform::EOleException& failure) {
    const std::string message = failure.what();
    FUZZ_CHECK(message.starts_with(kRefusal));
    const std::size_t position = std::stoul(message.substr(kRefusal.size()));
    FUZZ_CHECK(position >= 1 && position <= expression.size() + 1);
    if (refusal) *refusal = message;
    return std::nullopt;
  }
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  text::ScopedCodePage codePage(fuzz::CodePageOf(data[0]));
  const std::string_view input = fuzz::Bytes(data + 1, size - 1);
  const std::size_t nul = input.find('\0');
  const std::string_view expression = input.substr(0, nul);
  const std::string_view extra = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  const editor::FieldSet fields = editor::FieldSet::ResourceFields();
  const editor::RowStore rows = SampleRows(extra);
  const std::optional<std::vector<bool>> answers = Evaluate(expression, fields, rows);
  if (!answers || IsBlank(expression)) return 0;

  // Brackets around a read expression change nothing but their depth, which the
  // parser limits.
  const std::string inner(expression);
  auto wrapped = [&](const std::string& text) {
    std::string refusal;
    std::optional<std::vector<bool>> result = Evaluate(text, fields, rows, &refusal);
    if (!result) FUZZ_CHECK(refusal.find("nested too deeply") != std::string::npos);
    return result;
  };
  if (auto same = wrapped("(" + inner + ")")) FUZZ_CHECK(*same == *answers);
  if (auto twice = wrapped("(" + inner + ") AND (" + inner + ")")) FUZZ_CHECK(*twice == *answers);
  if (auto negated = wrapped("NOT (" + inner + ")")) {
    for (std::size_t row = 0; row < answers->size(); ++row) FUZZ_CHECK((*negated)[row] != (*answers)[row]);
  }
  return 0;
}
