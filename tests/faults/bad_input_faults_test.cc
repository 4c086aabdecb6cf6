// Bad input on the paths a user or a file reaches in the editor: resource files with
// binary garbage, NUL bytes, 10 MB lines, a million lines and unmatched quotes
// imported into the working table, and filter cells of 100 KB through the filter
// row's parser into the table's filter. Nothing crashes or hangs; what is refused
// says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/filter_row/filter_cell_parser.h"
#include "editor/filter_row/filter_row_expression.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "fault_support.h"
#include "platform/failures.h"
#include "text/code_page.h"

namespace {

using namespace std::string_literals;
using faults::ScratchFolder;

// The two opening lines that the import cases build on. The declared encoding and the CodePage
// differ on purpose to the tests: the 1252 shows in the result when the bytes turn out not to be
// UTF-8.
const std::string kHead = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";

// Nothing is escaped, so a quote inside either argument would end the attribute early; the cases
// with unmatched quotes spell out their lines by hand.
std::string StrRes(const std::string& id, const std::string& text) {
  return "  <StrRes Name=\"" + id + "\" Text=\"" + text + "\"/>\r\n";
}

// Every row of the table as "ResID=Original", walked in key order.
std::vector<std::string> Rows(editor::TResourceTable& table) {
  std::vector<std::string> rows;
  // The walk moves the table's own cursor and leaves it at the end, so a caller that needs a
  // current row has to find it again.
  table.MoveToFirst();
  while (!table.AtEnd()) {
    rows.push_back(table.FieldText("ResID") + "=" + table.FieldText("Original"));
    table.MoveToNext();
  }
  return rows;
}

// A linear congruential generator, wrapping at 32 bits, so that a seed gives the same bytes on
// every run and a failure can be repeated. The byte comes from bits 23 to 30, as the low bits of
// such a generator repeat after short periods. Seed 3 first becomes 3310558080, which gives the
// byte 0x8A.
std::string Garbage(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 23);
  }
  return bytes;
}

TEST(BadResourceFiles, ImportTakesWhatCanBeReadAndNothingElse) {
  text::ScopedCodePage utf8("UTF-8");
  const std::string big(10 * 1024 * 1024, 'b');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // ResID=Original, in key order
  };
  // The s suffix keeps the NUL in a literal; as a plain C string it would end there. Both NUL
  // cases expect nothing from behind the NUL, not even the sound line for "b". Overlong values are
  // cut, to 40 bytes for ResID and 250 for Original. In the last case the lone \xC3 makes the file
  // invalid UTF-8, so \xFF is read as 1252 and arrives as the UTF-8 pair \xC3\xBF.
  const std::vector<Case> cases = {
      {"NulBytes", kHead + StrRes("a", "one") + "\0"s + StrRes("b", "two"), {"a=one"}},
      {"NulInsideALine", kHead + "  <StrRes Name=\"a\" Te\0xt=\"one\"/>\r\n"s + StrRes("b", "two"), {"a="}},
      {"TenMegabyteText", kHead + StrRes("big", big), {"big=" + big.substr(0, 250)}},
      {"TenMegabyteIdentifier", kHead + StrRes(big, "t"), {big.substr(0, 40) + "=t"}},
      {"TenMegabyteLineWithoutQuotes", kHead + big + "\r\n" + StrRes("a", "one"), {"a=one"}},
      {"UnmatchedQuotes",
       kHead + "  <StrRes Name=\"a Text=b/>\r\n  <StrRes Name=\"b\" Text=\"no end/>\r\n\"\"\"\r\n" +
           "  <StrRes Name=\"\"\" Text=\"v\"/>\r\n  <StrRes Name=\"c\" Text=\"x\" Extra=\"y\"/>\r\n",
       {"b=", "c=x"}},
      {"NoResourcesLine", StrRes("a", "one"), {}},
      // Not UTF-8: read in the code page the Resources tag names (1252).
      {"MarkThenGarbage", "\xEF\xBB\xBF" + kHead + StrRes("a", "one") + "\xC3\r\n" + StrRes("b", "\xFF"),
       {"a=one", "b=\xC3\xBF"}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder("import");
    folder.Write("English/vltrcClass.XML", c.bytes);
    editor::TResourceTable table;
    table.CreateEmpty();
    editor::LoadResourceFile(table, folder.Path("English/vltrcClass.XML"), "vltrcClass", "Original");
    EXPECT_EQ(Rows(table), c.rows) << c.name;
    // The import must leave its source file byte for byte as it was.
    EXPECT_EQ(folder.Read("English/vltrcClass.XML"), c.bytes) << c.name;
  }
}

TEST(BadResourceFiles, BinaryGarbageAndAMillionLinesImportWithoutFailing) {
  text::ScopedCodePage utf8("UTF-8");
  ScratchFolder folder("import_many");
  std::string garbage = kHead + Garbage(1024 * 1024, 3);
  folder.Write("garbage.XML", garbage);
  editor::TResourceTable table;
  table.CreateEmpty();
  editor::LoadResourceFile(table, folder.Path("garbage.XML"), "vltrcClass", "Original");
  // Which rows the garbage yields is left open; only the field limits are checked, 291 bytes with
  // the "=" between them.
  for (const std::string& row : Rows(table)) EXPECT_LE(row.size(), 40u + 1 + 250u);

  // A million lines, every tenth a string: the lines are what is tried here; a
  // million strings in the table are the table benchmark's business.
  std::string many = kHead;
  // The strings fall on i = 9, 19, up to 999999, which makes 100000 rows. Finding the last one
  // shows that the file was read to its end.
  for (int i = 0; i < 1000000; ++i) {
    many += i % 10 == 9 ? "<StrRes Name=\"id" + std::to_string(i) + "\" Text=\"t\"/>\n" : std::string("<!-- -->\n");
  }
  folder.Write("many.XML", many);
  editor::TResourceTable large;
  large.CreateEmpty();
  editor::LoadResourceFile(large, folder.Path("many.XML"), "vltrcClass", "Original");
  EXPECT_EQ(large.RowCount(), 100000);
  EXPECT_TRUE(large.FindRow("vltrcClass", "id999999"));
}

TEST(BadResourceFiles, AFileThatCannotBeReadSaysWhich) {
  ScratchFolder folder("import_missing");
  // Writing a file below this path turns vltrcClass.XML itself into a folder, which the second
  // case then tries to import.
  folder.Write("English/vltrcClass.XML/inner", "a folder in the file's place");
  editor::TResourceTable table;
  table.CreateEmpty();
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  };
  for (const Case& c :
       {Case{"Missing", folder.Path("German/vltrcClass.XML"),
             "Cannot open file \"" + folder.Path("German/vltrcClass.XML") + "\". No such file or directory"},
        Case{"Folder", folder.Path("English/vltrcClass.XML"),
             "Cannot open file \"" + folder.Path("English/vltrcClass.XML") + "\". Is a directory"}}) {
    // An exception of another type is not caught here and fails the test as well.
    try {
      editor::LoadResourceFile(table, c.path, "vltrcClass", "Original");
      ADD_FAILURE() << c.name << " imported";
    } catch (const platform::EFOpenError& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message) << c.name;
    }
  }
  EXPECT_EQ(table.RowCount(), 0);
}

// ---- Filter cells of 100 KB -----------------------------------------------------

constexpr std::size_t k100K = 100 * 1024;

// Appends whole pieces only, so quote pairs and double-byte characters are never cut; the result
// may run over the size asked for. "x''" for 102400 bytes gives 34134 pieces, or 102402 bytes. An
// empty piece would never end the loop.
std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

TEST(HugeFilterCells, TheCellParserReadsOrRefusesThemWhole) {
  text::ScopedCodePage utf8("UTF-8");
  std::string list = "in (";
  for (int i = 0; list.size() < k100K; ++i) list += "item" + std::to_string(i) + ", ";
  list += "last)";
  struct Case {
    const char* name;
    std::string cell;
    std::string refusal;  // the message's start; empty when the cell is read
    std::size_t conditions;
  };
  // A whole "in" list counts as one condition, and a cell of blanks is read without error as none.
  const std::vector<Case> cases = {
      {"UnquotedValue", std::string(k100K, 'a'), "", 1},
      {"QuotedWithDoubledQuotes", "'" + Repeat("x''", k100K) + "'", "", 1},
      {"LongList", list, "", 1},
      {"Blanks", std::string(k100K, ' '), "", 0},
      {"UnclosedQuote", "='" + std::string(k100K, 'q'), std::string(editor::kQuoteIsAbsent), 0},
      {"ListWithoutParen", "in (" + Repeat("a, ", k100K), std::string(editor::kErrorInExpression), 0},
      {"ManyConnectors", Repeat("a and ", k100K), std::string(editor::kUnexpectedAndOr), 0},
      {"Operators", std::string(k100K, '='), std::string(editor::kUnexpectedAfterOperator), 0},
      {"NullAfterText", std::string(k100K, 'n') + " null", std::string(editor::kUnexpectedBeforeNull), 0},
  };
  for (const Case& c : cases) {
    const editor::ParsedFilterCell parsed = editor::ParseFilterCell(c.cell);
    if (c.refusal.empty()) {
      EXPECT_TRUE(parsed.ok()) << c.name << ": " << parsed.error.substr(0, 80);
      EXPECT_EQ(parsed.cell.conditions.size(), c.conditions) << c.name;
    } else {
      // The message repeats the entire cell after its fixed start, so this is an exact comparison,
      // not one of prefixes.
      EXPECT_EQ(parsed.error, c.refusal + c.cell) << c.name;
    }
  }
  // A double-byte value whose trail bytes are "|" stays one value.
  text::ScopedCodePage cp936("CP936");
  // \x7C is the code of "|", so a parser going byte by byte would meet 51200 of them in this
  // single value.
  const std::string wide = Repeat("\x81\x7C", k100K);
  const editor::ParsedFilterCell parsed = editor::ParseFilterCell(wide);
  ASSERT_TRUE(parsed.ok()) << parsed.error.substr(0, 80);
  ASSERT_EQ(parsed.cell.conditions.size(), 1u);
  EXPECT_EQ(parsed.cell.conditions[0].value, wide);
}

TEST(HugeFilterCells, TheTableFiltersByThemOrKeepsItsFilter) {
  text::ScopedCodePage utf8("UTF-8");
  editor::TResourceTable table;
  table.CreateEmpty();
  for (const char* id : {"item7", "item9000", "other", "a'b"}) {
    table.BeginInsert();
    table.SetFieldText("ResFile", "vltrcClass");
    table.SetFieldText("ResID", id);
    table.SetFieldText("Original", std::string(250, 'o'));
    table.PostRow();
  }
  // Filtering is switched on once; each SetFilter below then replaces the condition, and RowCount
  // counts the rows that pass.
  table.SetFiltered(true);

  std::string list = "in (";
  // The loop runs up to item10318, so the list takes in item7 and item9000. With 'a''b', which
  // stands for a'b, three of the four rows match.
  for (int i = 0; list.size() < k100K; ++i) list += "item" + std::to_string(i) + ", ";
  list += "'a''b')";
  struct Case {
    const char* name;
    std::string resIdCell;
    std::string originalCell;
    int rows;
  };
  // An empty cell adds no condition, so each case tests one column alone. The pattern of 102400
  // "%" before an "o" fits all four rows, and has to be matched without trying every way to split
  // the text among the signs.
  for (const Case& c : {Case{"LongList", list, "", 3},
                        Case{"LongValueMatchesNothing", std::string(k100K, 'o'), "", 0},
                        Case{"LongPatternOnAWideField", "", std::string(k100K, '%') + "o", 4},
                        Case{"LongQuotedValue", "'" + Repeat("a''b|", k100K) + "'", "", 0}}) {
    const editor::FilterRowExpression built =
        editor::BuildFilterRowExpression({{"ResID", c.resIdCell}, {"Original", c.originalCell}});
    ASSERT_TRUE(built.ok()) << c.name << ": " << built.error.substr(0, 80);
    table.SetFilter(built.expression);
    EXPECT_EQ(table.RowCount(), c.rows) << c.name;
  }

  // Brackets 100 KB deep are refused, not followed down the stack; the filter stays.
  table.SetFilter("ResID = 'other'");
  // Both filters are balanced, so the depth is what gets refused: "NOT (" has five bytes, which
  // makes 20480 opening brackets against k100K / 5 closing ones.
  for (const std::string& deep : {std::string(k100K, '(') + "ResID = 'x'" + std::string(k100K, ')'),
                                  Repeat("NOT (", k100K) + "ResID = 'x'" + std::string(k100K / 5, ')')}) {
    try {
      table.SetFilter(deep);
      ADD_FAILURE() << "a filter of " << deep.size() << " bytes was taken";
    } catch (const platform::EOleException& failure) {
      EXPECT_NE(std::string(failure.what()).find("nested too deeply"), std::string::npos) << failure.what();
    }
    // The refused filter must leave no trace, neither in the stored text nor in the rows that
    // pass.
    EXPECT_EQ(table.Filter(), "ResID = 'other'");
    EXPECT_EQ(table.RowCount(), 1);
  }
}

}  // namespace
