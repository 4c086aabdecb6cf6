// Table files that ADO 2.8 itself wrote, read in place from the shared corpus: every
// file opens and gives the current rows the file holds, in document order, and
// comes back the same through a save of our own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/table_file_reader.h"
#include "platform/files.h"
#include "table_test_support.h"
#include "text/code_page.h"

namespace editor {
namespace {

using Value = std::optional<std::string>;  // UTF-8; nullopt is null
using Row = std::vector<Value>;
// Short names keep the tables below readable: U for a field without a width limit, N for null.
constexpr std::size_t U = kUnlimited;
const Value N = std::nullopt;

// PK_ADO_CORPUS names the folder itself and wins. Otherwise the corpus is looked for beside the
// source folder: PK_SOURCE_DIR=/work/app gives /work/app/../shared/ado-corpus. With neither set,
// the current folder stands for the source folder.
std::filesystem::path CorpusFolder() {
  if (const char* folder = std::getenv("PK_ADO_CORPUS")) return folder;
  const char* source = std::getenv("PK_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / ".." / "shared" / "ado-corpus";
}

// Strings together the parts for 1 to count, each made from its number as text: Join(3, k + ";")
// gives "1;2;3;". Counting starts at 1 because the texts in the corpus do, and a count of 0 gives
// an empty string.
template <typename Part>
std::string Join(int count, Part part) {
  std::string result;
  for (int k = 1; k <= count; ++k) result += part(std::to_string(k));
  return result;
}

// Eighty numbered pieces, each ending in a blank: Long(0) starts "long-0-1 한글 long-0-2 한글 ". The
// blank at the very end belongs to the value, so a reader that trims would fail here.
std::string Long(int r) {
  return Join(80, [&](const std::string& k) { return "long-" + std::to_string(r) + "-" + k + " 한글 "; });
}
// The control characters start with a NUL, so the length 8 must be given; without it the string
// would end before its first character. Ctl("A", 1, 1) is "A1p1" and these 8, 12 characters in
// all, which is why the fixed fields of width 16 below expect four blanks more.
std::string Ctl(const char* kind, int row, int phase) {
  return std::string(kind) + std::to_string(row) + "p" + std::to_string(phase) +
         std::string("\0\x01\x08\x0b\x0c\x0e\x1fZ", 8);
}
// Holds what XML has to escape in an attribute: both quotes, the markup characters, and tab, CR
// and LF, which a reader would turn into blanks if they were written raw.
std::string Esc(int row, int phase) {
  return "row=" + std::to_string(row) + "|phase=" + std::to_string(phase) + "|\"dq\"|'sq'|<&>|tab\tcr\rlf\nend";
}
// Changes(3, 2, "x") gives "r3_p2_x": the row, the phase and then the text.
std::string Changes(int row, int phase, const char* text) {
  return "r" + std::to_string(row) + "_p" + std::to_string(phase) + "_" + text;
}
std::string Rp(int row, int phase) { return "row=" + std::to_string(row) + "|phase=" + std::to_string(phase); }

// What one file should give. The widths and the values of each row go by the position of their
// field in fields, so all these lists must have the same length; ExpectRows indexes them with one
// number.
struct CorpusFile {
  const char* name;
  const char* codePage;  // the code page of the process that reads it
  std::vector<std::string> fields;
  std::vector<std::size_t> widths;
  std::vector<Row> rows;
};

// Builds the list of expectations, all in UTF-8 whatever code page the file is read under. Only
// current rows are listed, so gaps in the ID values, such as 1, 3, 4, are meant. A text of a
// fixed-width field is expected with its padding, "A" as 12 characters in a field of 12, while a
// null there stays null. Null and the empty string are different values throughout.
std::vector<CorpusFile> Expectations() {
  const std::string mc = "한글_<&'>";
  std::vector<CorpusFile> files = {
      {"exhaustive-flat_Char_boundaries.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 12},
       {{"1", "            "},
        {"2", "A           "},
        {"3", "fixed       "},
        {"4", "twelve-char "},
        {"5", "last        "},
        {"6", N}}},
      {"exhaustive-flat_Char_null_states.xml", "UTF-8", {"ID", "VALUE_FIELD"}, {U, 12}, {{"1", N}, {"3", N}, {"4", N}}},
      {"exhaustive-flat_Char_states.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 12},
       {{"1", "twelve-char "}, {"3", "fixed       "}, {"4", "last        "}}},
      {"exhaustive-flat_LongVarChar_boundaries.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 4000},
       {{"1", Long(0)}, {"2", Long(1)}, {"3", Long(2)}, {"4", Long(3)}, {"5", Long(4)}, {"6", N}}},
      {"exhaustive-flat_LongVarChar_null_states.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 4000},
       {{"1", N}, {"3", N}, {"4", N}}},
      {"exhaustive-flat_LongVarChar_states.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 4000},
       {{"1", Long(3)}, {"3", Long(2)}, {"4", Long(4)}}},
      {"exhaustive-flat_VarChar_boundaries.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 120},
       {{"1", ""}, {"2", "plain ascii"}, {"3", "Joe's <xml> & data"}, {"4", "한글"}, {"5", "tail-value"}, {"6", N}}},
      {"exhaustive-flat_VarChar_null_states.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 120},
       {{"1", N}, {"3", N}, {"4", N}}},
      {"exhaustive-flat_VarChar_states.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 120},
       {{"1", "한글"}, {"3", "Joe's <xml> & data"}, {"4", "tail-value"}}},
      {"fuzz-doc_minimal_schema.xml",
       "UTF-8",
       {"ID", "Friendly Name", "Direct Int", "Direct Binary"},
       {U, U, U, U},
       {{"1", "alpha", "42", "000102"}, {"2", "", N, N}}},
      {"fuzz-empty_rowset.xml", "UTF-8", {"ID", "EMPTY_TEXT", "EMPTY_BIN", "EMPTY_TS"}, {U, U, U, U}, {}},
      {"fuzz-multi_changes.xml",
       "UTF-8",
       {"ID", "M01_TEXT", "M02_INT", "M03_NUM", "M04_TS", "M05_BIN", "M06_BOOL"},
       {U, U, U, U, U, U, U},
       {{"1", Changes(1, 1, mc.c_str()), "100", "1001.1234", "2001-02-02T01:03:00", "0101dead", "False"},
        {"3", Changes(3, 2, mc.c_str()), "300", "3002.1234", "2003-04-04T03:09:00", "0302dead", "False"},
        {"4", Changes(4, 0, mc.c_str()), "400", "4000.1234", "2004-05-05T04:12:00", "0400dead", "True"},
        {"6", Changes(6, 0, mc.c_str()), "600", "6000.1234", "2006-07-07T06:18:00", N, "True"},
        {"7", N, "703", "7003.1234", "2007-11-11T10:21:21", "0703dead", "True"},
        {"8", Changes(8, 4, mc.c_str()), "804", "8004.1234", "2008-01-13T12:24:28", "0804dead", "True"}}},
      {"fuzz-name_mapping.xml",
       "UTF-8",
       {"ID", "Field Space Text", "1LeadingInteger", "Name-With-Dash", "한글 필드"},
       {U, U, U, 80, U},
       {{"1", "alpha-updated", "11", "dash-one-updated", "한글_4_값"},
        {"3", "gamma", "30", "dash-three", "한글_3_값"},
        {"4", "delta", "40", "dash-four", "한글_5_값"}}},
      {"fuzz-text_controls.xml",
       "UTF-8",
       {"ID", "FIXED_ANSI_CTL", "FIXED_WIDE_CTL", "VAR_ANSI_CTL", "VAR_WIDE_CTL", "LONG_ANSI_CTL", "LONG_WIDE_CTL"},
       {U, 16, U, 40, U, 4000, U},
       {{"1", Ctl("A", 1, 1) + "    ", Ctl("W", 1, 1) + "    ", Ctl("A", 1, 1), Ctl("W", 1, 1),
         Ctl("A", 1, 1) + "|tail|" + Ctl("A", 1, 1), Ctl("W", 1, 1) + "|tail|" + Ctl("W", 1, 1)},
        {"3", N, N, N, N, N, N},
        {"4", Ctl("A", 4, 2) + "    ", Ctl("W", 4, 2) + "    ", Ctl("A", 4, 2), Ctl("W", 4, 2),
         Ctl("A", 4, 2) + "|tail|" + Ctl("A", 4, 2), Ctl("W", 4, 2) + "|tail|" + Ctl("W", 4, 2)}}},
      {"fuzz-text_empty_strings.xml",
       "UTF-8",
       {"ID", "FIXED_ASCII_EMPTY", "FIXED_WIDE_EMPTY", "VAR_ASCII_EMPTY", "VAR_WIDE_EMPTY", "LONG_ASCII_EMPTY",
        "LONG_WIDE_EMPTY"},
       {U, 4, U, 16, U, 4000, U},
       {{"1", "    ", "    ", "", "", "", ""}, {"3", N, N, N, N, N, N}, {"4", "    ", "    ", "", "", "", ""}}},
      {"fuzz-text_korean_ansi.xml",
       "CP949",
       {"ID", "FIXED_ANSI_KR", "VAR_ANSI_KR", "LONG_ANSI_KR"},
       {U, 10, 120, 4000},
       {{"1", "카타파하값", "한글_1_p1_값카",
         Join(24, [](const std::string& k) { return "한글_1_p1_값카|" + k + ";"; })},
        {"3", N, N, N},
        {"4", "한글자료끝", "한글_4_p2_값카",
         Join(24, [](const std::string& k) { return "한글_4_p2_값카|" + k + ";"; })}}},
      {"fuzz-type_Char.xml", "UTF-8", {"ID", "VALUE_FIELD"}, {U, 12}, {{"1", "r1p0        "}}},
      {"fuzz-type_LongVarChar.xml",
       "UTF-8",
       {"ID", "VALUE_FIELD"},
       {U, 2000},
       {{"1", Join(40, [&](const std::string& k) { return Changes(1, 0, mc.c_str()) + "_" + k + " "; })}}},
      {"fuzz-type_VarChar.xml", "UTF-8", {"ID", "VALUE_FIELD"}, {U, 120}, {{"1", Changes(1, 0, mc.c_str())}}},
      {"fuzz-utf16_xml_stream.xml",
       "UTF-8",
       {"ID", "TXT", "LONG_TXT"},
       {U, U, U},
       {{"1", "€ updated", Join(18, [](const std::string&) { return std::string("updated|한글|"); })},
        {"3", "inserted", "한글 inserted"}}},
      {"fuzz-utf16be_xml_stream.xml",
       "UTF-8",
       {"ID", "TXT", "LONG_TXT"},
       {U, U, U},
       {{"1", "€ updated", Join(18, [](const std::string&) { return std::string("updated|한글|"); })},
        {"3", "inserted", "한글 inserted"}}},
      {"generated-empty.xml", "UTF-8", {"ID", "NAME"}, {U, U}, {}},
      {"generated-long_text.xml",
       "UTF-8",
       {"ID", "BODY"},
       {U, U},
       {{"1", Join(80, [](const std::string& k) { return "line-" + k + " "; })}}},
      {"generated-nulls.xml", "UTF-8", {"ID", "MAYBE_TEXT", "MAYBE_INT"}, {U, U, U}, {{"1", N, N}, {"2", "", "0"}}},
      {"generated-strings_ascii.xml",
       "UTF-8",
       {"ID", "NAME", "NOTE"},
       {U, U, U},
       {{"1", "alpha", "plain ascii"}, {"2", "reserved", "Joe's Garage & <xml>"}, {"3", "empty", ""}}},
      {"generated-strings_korean_ansi.xml",
       "CP949",
       {"ID", "WORD", "TAIL"},
       {U, 80, 80},
       {{"1", "가", "각"}, {"2", "한글", "마지막"}, {"3", "홍길동", "끝값"}}},
  };

  // The last field repeats the wide text 18 times, each part closed by CR LF, so line ends within
  // a value have to survive both reading and saving.
  auto escapes = [](int r, int p) -> Row {
    std::string wide = Esc(r, p) + "|wide=한글_값_€";
    return {std::to_string(r), Esc(r, p), wide,
            Join(18, [&](const std::string& k) { return wide + "|part=" + k + "\r\n"; })};
  };
  files.push_back({"fuzz-text_escapes.xml",
                   "UTF-8",
                   {"ID", "TXT_VAR", "TXT_WIDE", "TXT_LONG"},
                   {U, 160, U, U},
                   {escapes(1, 1), {"3", N, N, N}, escapes(4, 2)}});

  // Blanks in front, in runs and at the end, all of which must be kept. The first text is exactly
  // as long as its field is wide: " A1  P1   Z     " has 16 characters, so its five blanks at the
  // end are part of the expected value.
  auto spaces = [](int r, int p) -> Row {
    std::string rs = std::to_string(r), ps = std::to_string(p);
    return {
        rs,
        " A" + rs + "  P" + ps + "   Z     ",
        " 한" + rs + "  값" + ps + "   €     ",
        "  row " + rs + "   phase " + ps + "  end  ",
        "  한글 " + rs + "   값 " + ps + "  €  ",
        Join(20, [&](const std::string& k) { return "  한글 " + rs + "   값 " + ps + "  €   block  " + k + "   "; })};
  };
  files.push_back({"fuzz-text_spaces.xml",
                   "UTF-8",
                   {"ID", "FIXED_ASCII", "FIXED_WIDE", "VAR_ASCII", "VAR_WIDE", "LONG_WIDE"},
                   {U, 16, U, 80, U, U},
                   {spaces(1, 1), {"3", N, N, N, N, N}, spaces(4, 2)}});

  // 😀 and 𠀀 lie beyond U+FFFF: each is two units in UTF-16 and four bytes in UTF-8. The fixed text
  // for row 1 is thus 14 characters but 16 UTF-16 units, and cutting or padding it by characters
  // would give another value.
  auto supplementary = [](int r, int p) -> Row {
    std::string rs = std::to_string(r), ps = std::to_string(p);
    return {rs, " 😀 R" + rs + " P" + ps + " 𠀀    ", Rp(r, p) + "|😀|𠀀|한글",
            Join(24, [&](const std::string& k) { return Rp(r, p) + "|😀|𠀀|한글|part=" + k + " "; })};
  };
  files.push_back({"fuzz-unicode_supplementary.xml",
                   "UTF-8",
                   {"ID", "SUPP_FIXED", "SUPP_VAR", "SUPP_LONG"},
                   {U, U, U, U},
                   {supplementary(1, 1), {"3", N, N, N}, supplementary(4, 2)}});

  // Makes the ID and then one value for each kind, such as "tab|row=1|phase=1". The kinds must be
  // in the order of the file's fields, so that a value found under the wrong field shows by its
  // text.
  auto named = [](int r, int p, const std::vector<const char*>& kinds) -> Row {
    Row row{std::to_string(r)};
    for (const char* kind : kinds) row.push_back(std::string(kind) + "|" + Rp(r, p));
    return row;
  };
  const std::vector<const char*> whitespaceKinds = {"space", "edge", "tab", "lf", "cr"};
  // The names are expected exactly as written here: a single blank is a name, the blanks around
  // "Edge Name" are not trimmed, and tab, LF and CR stay three different characters.
  files.push_back({"fuzz-whitespace_field_names.xml",
                   "UTF-8",
                   {"ID", " ", "  Edge Name  ", "Tab\tField", "Lf\nField", "Cr\rField"},
                   {U, U, U, U, U, U},
                   {named(1, 1, whitespaceKinds), named(3, 0, whitespaceKinds), named(4, 2, whitespaceKinds)}});
  // Adds the Korean ending to all values but the first, which is the ID. Dereferencing needs no
  // check, as named() puts a text in every place.
  auto special = [&](int r, int p) {
    Row row = named(r, p, {"amp", "quote", "apostrophe", "less", "greater"});
    for (std::size_t i = 1; i < row.size(); ++i) *row[i] += "|한글";
    return row;
  };
  files.push_back({"fuzz-special_field_names.xml",
                   "UTF-8",
                   {"ID", "Amp & Field", "Quote \" Field", "Apostrophe ' Field", "Less < Field", "Greater > Field"},
                   {U, U, U, U, U, U},
                   {special(1, 1), special(3, 0), special(4, 2)}});
  return files;
}

// The text the table should hand out: the expected UTF-8 in the process's code page.
std::string AsText(const std::string& utf8) { return text::FromUtf16(text::ToUtf16(utf8, "UTF-8")); }

// Compares the open table with the expectations, field declarations first, then each value. The
// code page of the file must still be in force, because AsText converts the expected texts to it.
// A failing ASSERT leaves only this function; the caller goes on to its next step.
void ExpectRows(TResourceTable& table, const CorpusFile& file, const char* stage) {
  // Has to hold before the loops, which index the table by the number of expected fields; the row
  // count is asserted for the same reason.
  ASSERT_EQ(table.FieldCount(), file.fields.size()) << file.name << " " << stage;
  for (std::size_t f = 0; f < file.fields.size(); ++f) {
    // Field names are converted like the values, since they can hold Korean too.
    EXPECT_EQ(table.FieldName(f), AsText(file.fields[f])) << file.name << " field " << f;
    EXPECT_EQ(table.FieldWidth(f), file.widths[f]) << file.name << " field " << f;
  }
  ASSERT_EQ(table.RowCount(), static_cast<int>(file.rows.size())) << file.name << " " << stage;
  for (std::size_t r = 0; r < file.rows.size(); ++r) {
    for (std::size_t f = 0; f < file.fields.size(); ++f) {
      const Value& expected = file.rows[r][f];
      // Null is asked for separately, so that a null handed out as an empty text, or the reverse,
      // is noticed. The text is compared only where one is expected.
      EXPECT_EQ(table.ViewFieldIsNull(r, f), !expected.has_value())
          << file.name << " " << stage << " row " << r << " field " << file.fields[f];
      if (expected) {
        EXPECT_EQ(table.ViewFieldText(r, f), AsText(*expected))
            << file.name << " " << stage << " row " << r << " field " << file.fields[f];
      }
    }
  }
}

// The fields of the saved file are declared as the corpus file declares them: the
// same types, widths, fixed lengths, nullability and the rest; and where the file
// is in ADO's own layout, the saved schema is the file's byte for byte.
void ExpectSameDeclarations(const std::string& original, const std::string& saved) {
  // Both files are read straight from disk with ReadTableFile, without a table in between, so that
  // the declarations themselves are compared.
  TableFileContent read = ReadTableFile(original), again = ReadTableFile(saved);
  ASSERT_EQ(read.fields.Count(), again.fields.Count());
  for (std::size_t f = 0; f < read.fields.Count(); ++f) {
    EXPECT_EQ(again.fields[f].name, read.fields[f].name);
    EXPECT_EQ(again.fields[f].width, read.fields[f].width);
    EXPECT_EQ(again.fields[f].form, read.fields[f].form);
    // Both declarations must be there before the next line dereferences them.
    ASSERT_TRUE(read.fields[f].declared && again.fields[f].declared);
    EXPECT_TRUE(*again.fields[f].declared == *read.fields[f].declared) << "field " << read.fields[f].name;
  }
  // Cuts out the schema from its opening tag up to, but not including, the closing one. A text
  // without both tags gives an empty string.
  auto schema = [](const std::string& text) {
    std::size_t begin = text.find("<s:Schema"), end = text.find("</s:Schema>");
    return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
  };
  // ADO writes a tab or line break in a field's name raw, where any other XML
  // reader would see a blank; ours writes the character reference.
  const std::string originalText = platform::ReadWholeFile(original);
  // Only a file that starts with exactly these bytes is compared byte for byte. One in UTF-16
  // cannot start with them and is covered by the comparison of the fields above.
  if (originalText.starts_with("<xml xmlns:s='") && !original.ends_with("whitespace_field_names.xml")) {
    EXPECT_EQ(schema(platform::ReadWholeFile(saved)), schema(originalText));
  }
}

// Each file is opened, compared, saved, opened again from the copy and compared once more, so a
// loss in either reading or writing shows, and the stage in the message tells which.
TEST(AdoCorpusTest, EveryFileGivesTheRowsItHolds) {
  std::filesystem::path folder = CorpusFolder();
  // The corpus lies outside the source folder, so a machine without it skips the test instead of
  // failing.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<CorpusFile> files = Expectations();
  std::size_t xmlFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) xmlFiles += entry.path().extension() == ".xml";
  // Adding a file to the corpus without an entry in Expectations() fails here. Only the numbers
  // are compared; an entry whose name is wrong shows up when it is opened.
  EXPECT_EQ(files.size(), xmlFiles) << "every file of the corpus has its expectations";

  testing::ScratchFolder scratch;
  for (const CorpusFile& file : files) {
    SCOPED_TRACE(file.name);
    // Must come before the table is opened and last until the comparisons are done, as both the
    // table's texts and the expected ones are in this code page. It ends with each turn of the
    // loop, so a CP949 file does not affect the next one.
    text::ScopedCodePage codePage(file.codePage);
    TResourceTable table;
    table.OpenFromFile((folder / file.name).string());
    // Without this the rows would come in the table's own sort order and not match the lists,
    // which are compared position by position. It is needed again after the second opening.
    table.SetIndexFieldNames("");  // the rows in the order the file holds them
    ExpectRows(table, file, "opened");
    // The same path is used for every file, so each save replaces the copy of the file before.
    table.SaveToXml(scratch.Path("again.xml"));
    table.Close();
    table.OpenFromFile(scratch.Path("again.xml"));
    table.SetIndexFieldNames("");
    ExpectRows(table, file, "saved and opened again");
    ExpectSameDeclarations((folder / file.name).string(), scratch.Path("again.xml"));
  }
}

}  // namespace
}  // namespace editor
