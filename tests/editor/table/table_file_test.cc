/*
 * Checks the writer and the reader of XML record sets in ADO's layout against each other and
 * against text set down by hand. Rows are built in a RowStore, formatted, parsed back and compared
 * as bytes or as values, while the reader's own cases wrap snippets of row markup in a few fixed
 * schemas. Many inputs, accepted and refused, take a second path through a scratch file read in
 * several block sizes, whose outcome must equal that of the parse in memory. Places expected in
 * refusals are counted from the line breaks in those schemas, so a changed break there shifts
 * them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/table/table_file_reader.h"
#include "editor/table/table_file_writer.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "table_test_support.h"
#include "text/utf8.h"

namespace editor {
namespace {

using Values = std::vector<std::optional<std::string>>;

// Null and empty stay apart on the way in: a missing value becomes nullopt, an empty string a
// FieldValue of no length. Callers pass temporary lists and read the store after these are gone,
// so the tests count on Add keeping the bytes itself.
RowStore MakeRows(std::size_t fieldCount, const std::vector<Values>& rows) {
  RowStore store(fieldCount);
  for (const Values& row : rows) {
    std::vector<FieldValue> views;
    for (const auto& value : row) views.push_back(value ? FieldValue(*value) : std::nullopt);
    store.Add(views);
  }
  return store;
}

// Takes slot numbers as row ids, so three slots give 0, 1, 2. It does not ask whether a slot is
// still in use, which fits stores that have only been added to.
std::vector<RowId> AllRows(const RowStore& rows) {
  std::vector<RowId> ids;
  for (RowId row = 0; row < rows.SlotCount(); ++row) ids.push_back(row);
  return ids;
}

// Copies the values out, so the result may outlive `content`; many callers pass the parser's
// temporary result straight in. Since it goes through slots and not through live rows, a deleted
// row of the file that left a slot behind would show up as an extra row in a comparison.
std::vector<Values> RowsOf(const TableFileContent& content) {
  std::vector<Values> result;
  for (RowId row = 0; row < content.rows.SlotCount(); ++row) {
    Values values;
    for (std::size_t f = 0; f < content.fields.Count(); ++f) {
      FieldValue value = content.rows.Get(row, f);
      values.push_back(value ? std::optional<std::string>(std::string(*value)) : std::nullopt);
    }
    result.push_back(values);
  }
  return result;
}

// Lines end in CR LF except the last, which has no line end. The null Translated of the second row
// is an attribute left out, and the apostrophe and ampersand are hexadecimal references. The first
// row's tag is 91 bytes long before Translated, short enough to stay on one line. TypedFile
// borrows the root tag from here, so its four lines count in the places expected there.
const char kTwoRowExample[] =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
    "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
    "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
    "\txmlns:z='#RowsetSchema'>\r\n"
    "<s:Schema id='RowsetSchema'>\r\n"
    "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n"
    "\t\t<s:AttributeType name='ResFile' rs:number='1' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='40' rs:precision='0'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='ResID' rs:number='2' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='40' rs:precision='0'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Original' rs:number='3' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='250' rs:precision='0'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='Translated' rs:number='4' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='250' rs:precision='0'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:extends type='rs:rowbase'/>\r\n"
    "\t</s:ElementType>\r\n"
    "</s:Schema>\r\n"
    "<rs:data>\r\n"
    "\t<rs:insert>\r\n"
    "\t\t<z:row ResFile='vltrcClass' ResID='prOwnerName' Original='Owner&#x27;s name &#x26; title' "
    "Translated='Name &#x26; Titel des Besitzers'/>\r\n"
    "\t\t<z:row ResFile='vltrcClass' ResID='prPageCount' Original='Page count'/>\r\n"
    "\t</rs:insert>\r\n"
    "</rs:data>\r\n"
    "</xml>";

TEST(TableFileWriterTest, WritesTheLayoutByteForByte) {
  RowStore rows = MakeRows(4, {{"vltrcClass", "prOwnerName", "Owner's name & title", "Name & Titel des Besitzers"},
                               {"vltrcClass", "prPageCount", "Page count", std::nullopt}});
  EXPECT_EQ(FormatTableFile(FieldSet::ResourceFields(), rows, AllRows(rows)), kTwoRowExample);

  // Read and saved again, a file of this layout stays the same byte for byte.
  TableFileContent read = ParseTableFile(kTwoRowExample, "example.xml");
  EXPECT_EQ(FormatTableFile(read.fields, read.rows, AllRows(read.rows)), kTwoRowExample);

  // A table without rows keeps its rs:data element but gets no rs:insert inside it.
  RowStore none(4);
  std::string empty = FormatTableFile(FieldSet::ResourceFields(), none, {});
  EXPECT_TRUE(empty.ends_with("</s:Schema>\r\n<rs:data>\r\n</rs:data>\r\n</xml>")) << empty;
}

TEST(TableFileWriterTest, EscapesOnlyTheFiveCharactersAndLineControls) {
  FieldSet fields({{"A", kUnlimited}, {"B", kUnlimited}});
  // The NUL is added as a single char, since inside the literal it would end the text when that is
  // turned into a string.
  std::string specials = std::string("&<>'\"\t\r\n|\x01|") + '\0' + "|\xE2\x82\xAC";
  RowStore rows = MakeRows(2, {{specials, ""}});
  std::string file = FormatTableFile(fields, rows, AllRows(rows));
  // The references are compared as written: 3c and 3e in lower case, D and A in capitals. The byte
  // 0x01, the NUL and the euro sign go out raw, and the empty string gives B='' where null would
  // give no attribute.
  std::string expected =
      std::string("<z:row A='&#x26;&#x3c;&#x3e;&#x27;&#x22;&#x9;&#xD;&#xA;|\x01|") + '\0' + "|\xE2\x82\xAC' B=''/>";
  EXPECT_NE(file.find(expected), std::string::npos);
  // A field without a width is written without dt:maxLength.
  EXPECT_NE(file.find("<s:datatype dt:type='string' rs:dbtype='str' rs:precision='0'/>"), std::string::npos);
}

TEST(TableFileWriterTest, BreaksLongStartTagsBetweenAttributesLikeAdo) {
  // "\t\t<z:row ResFile='f' ResID='i' Original='" is 41 bytes and "'" closes it.
  for (std::size_t lineBefore : {104u, 105u, 106u, 108u}) {
    // 41 bytes before the value and one quote after it make 42, so 104 asks for 62 letters and the
    // line up to Translated is exactly as long as the case says.
    std::string original(lineBefore - 42, 'o');
    RowStore rows = MakeRows(4, {{"f", "i", original, "t"}});
    std::string file = FormatTableFile(FieldSet::ResourceFields(), rows, AllRows(rows));
    std::string line = "\t\t<z:row ResFile='f' ResID='i' Original='" + original + "'";
    ASSERT_EQ(line.size(), lineBefore);
    // At 105 bytes the next attribute still goes on the same line, at 106 it does not. The break
    // falls between two attributes, and the continued line starts with three tabs and a space.
    bool broken = lineBefore > 105;
    std::string expected = line + (broken ? "\r\n\t\t\t Translated='t'/>\r\n" : " Translated='t'/>\r\n");
    EXPECT_NE(file.find(expected), std::string::npos) << lineBefore;
  }
}

TEST(TableFileWriterTest, AliasesNamesThatAreNotXmlNames) {
  // Aliases are c and the field's index from 0, while rs:number counts from 1. The first field
  // would become c0, but the second already bears that name, so an underscore is added. The last
  // name is a Hangul letter, which is given an alias as well, c3; on reading, rs:name must bring
  // the real names back.
  FieldSet fields({{"Res File", 10}, {"c0", 10}, {"ok_name", 10}, {"\xED\x95\x9C", 10}});
  RowStore rows = MakeRows(4, {{"a", "b", "c", "d"}});
  std::string file = FormatTableFile(fields, rows, AllRows(rows));
  EXPECT_NE(file.find("<s:AttributeType name='c0_' rs:name='Res File' rs:number='1'"), std::string::npos) << file;
  EXPECT_NE(file.find("<s:AttributeType name='c0' rs:number='2'"), std::string::npos);
  EXPECT_NE(file.find("<s:AttributeType name='c3' rs:name='\xED\x95\x9C' rs:number='4'"), std::string::npos);
  EXPECT_NE(file.find("<z:row c0_='a' c0='b' ok_name='c' c3='d'/>"), std::string::npos);
  TableFileContent back = ParseTableFile(file, "aliases.xml");
  ASSERT_EQ(back.fields.Count(), 4u);
  EXPECT_EQ(back.fields[0].name, "Res File");
  EXPECT_EQ(back.fields[3].name, "\xED\x95\x9C");
  EXPECT_EQ(RowsOf(back), (std::vector<Values>{{"a", "b", "c", "d"}}));
}

// Saving formats the rows a piece at a time on several threads and writes the
// pieces as they come: the file must be the same text, in the order asked for.
TEST(TableFileWriterTest, ASavedFileIsTheFormattedTextInTheOrderGiven) {
  std::vector<Values> values;
  for (int i = 0; i < 30000; ++i) {
    // A filler of 150 letters takes the line past 105 bytes, so a Translated attribute after it
    // moves to a line of its own; the other fillers have 0 to 12 letters.
    std::string filler(i % 97 == 0 ? 150 : i % 13, 'x');  // some rows break their tag
    values.push_back({"file" + std::to_string(i % 4), "id" + std::to_string(i), filler + "&'",
                      i % 5 == 0 ? std::nullopt : std::optional<std::string>("\xE4\xBD\xA0")});
  }
  RowStore rows = MakeRows(4, values);
  std::vector<RowId> order = AllRows(rows);
  // Swapping keeps each row id in the list exactly once while it mixes the order, so a piece
  // written out of turn shows as a difference.
  for (std::size_t i = 0; i < order.size(); ++i) std::swap(order[i], order[(i * 7919) % order.size()]);
  testing::ScratchFolder folder;
  WriteTableFile(folder.Path("t.xml"), FieldSet::ResourceFields(), rows, order);
  std::string written = platform::ReadWholeFile(folder.Path("t.xml"));
  EXPECT_TRUE(written == FormatTableFile(FieldSet::ResourceFields(), rows, order));
  std::vector<Values> back = RowsOf(ParseTableFile(written, "t.xml"));
  ASSERT_EQ(back.size(), order.size());
  for (std::size_t i = 0; i < order.size(); i += 1111) EXPECT_EQ(back[i], values[order[i]]) << i;
}

TEST(TableFileRoundTripTest, GivesBackFieldsWidthsAndValues) {
  FieldSet fields({{"ResFile", 40}, {"ResID", 40}, {"Original", 250}, {"Translated", 250}, {"Note", kUnlimited}});
  // These values are easily confused or lost: null beside an empty string, a tab and line breaks,
  // quotes and markup characters, and a NUL inside a text, whose length is given because the
  // literal would otherwise end there. The row of nulls has no attributes in the file and must
  // still come back as a row.
  std::vector<Values> values = {
      {"vltrcClass", "prA", "", std::nullopt, "tab\there\r\nand line"},
      {std::nullopt, "", "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80", "'\"<&>", std::string("nul\0inside", 10)},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  RowStore rows = MakeRows(5, values);
  TableFileContent back = ParseTableFile(FormatTableFile(fields, rows, AllRows(rows)), "round.xml");
  ASSERT_EQ(back.fields.Count(), 5u);
  for (std::size_t f = 0; f < 5; ++f) {
    EXPECT_EQ(back.fields[f].name, fields[f].name);
    EXPECT_EQ(back.fields[f].width, fields[f].width);
  }
  EXPECT_EQ(RowsOf(back), values);
}

// A schema of two fields: A, an 8-bit string of width 10, and B, a wide string.
std::string TwoFieldFile(const std::string& data) {
  std::string head =
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
      " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'";
  std::string schema =
      "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>\r\n"
      "<s:AttributeType name='A' rs:number='1'>"
      "<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='10'/></s:AttributeType>\r\n"
      "<s:AttributeType name='B' rs:number='2'><s:datatype dt:type='string' dt:maxLength='4'/></s:AttributeType>\r\n"
      "</s:ElementType></s:Schema>\r\n";
  return head + ">\r\n" + schema + "<rs:data>" + data + "</rs:data></xml>";
}

// Puts the bytes together by hand, so the result does not depend on the byte order of the machine.
// A character beyond U+FFFF arrives as two surrogate units, written one after the other. The two
// bytes in front are the byte-order mark, which a caller can cut off with substr(2) to get text
// without one.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::u16string chars = text::ToUtf16(utf8, "UTF-8");
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : chars) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

// What reading gives: the fields and rows, or the refusal's text.
std::string OutcomeOf(const std::function<TableFileContent()>& read) {
  // Text is put in quotes and null is not, so the word null as a value differs from a missing one:
  // a row of x and null reads 'x'null. The fields come first, such as A/10; for a field A of width
  // 10. An exception that is not a platform::Exception passes through and fails the test.
  try {
    TableFileContent content = read();
    std::string outcome;
    for (std::size_t f = 0; f < content.fields.Count(); ++f) {
      outcome += content.fields[f].name + "/" + std::to_string(content.fields[f].width) + ";";
    }
    for (const Values& row : RowsOf(content)) {
      outcome += "\n";
      for (const auto& value : row) outcome += value ? "'" + *value + "'" : "null";
    }
    return outcome;
  } catch (const platform::Exception& e) {
    return std::string(e.KindName()) + ": " + e.Message();
  }
}

// A table file is read from the file as it comes, in blocks, and its runs of rows
// afterwards by offset: whatever the blocks, that must give what reading the same
// text in memory gives, refusals and their places included.
void ExpectSameReadFromTheFile(const std::string& text) {
  testing::ScratchFolder folder;
  std::string path = folder.Path("t.xml");
  platform::WriteWholeFile(path, text);
  // Both reads are given the same path, because a refusal names the file and the two outcomes are
  // compared whole.
  std::string inMemory = OutcomeOf([&] { return ParseTableFile(text, path); });
  // Tiny blocks put a seam inside every construct of a small file.
  const std::vector<std::size_t> blocks = text.size() < 50000 ? std::vector<std::size_t>{16, 61, 4096, 1 << 20}
                                                              : std::vector<std::size_t>{997, 1 << 20};
  // Blocks of 997 bytes, a prime, meet rows of equal length at changing places from one seam to
  // the next, so two sizes still cut a long text in many ways.
  for (std::size_t block : blocks) {
    std::string fromFile = OutcomeOf([&] { return ReadTableFile(path, block); });
    EXPECT_TRUE(fromFile == inMemory) << "blocks of " << block << ":\n" << fromFile.substr(0, 300) << "\n---\n"
                                      << inMemory.substr(0, 300);
  }
}

struct ReadCase {
  const char* what;
  std::string file;
  std::vector<Values> rows;
};

// The cases share the fields A and B, so one set of checks serves them. In an update the new row
// is laid over the original: A='new' over 'old' and 'keep' gives 'new' and 'keep', as B was not
// mentioned. Names in rs:forcenull end as null even if the row also gives them a value, which the
// case with B='dropped' shows. Deleted rows add nothing to the result.
TEST(TableFileReaderTest, ReadsTheFormsAdoWrites) {
  const std::string plain = "<z:row A='x' B='y'/>";
  // Raw tabs and line breaks must come back as they stand, CR LF and a lone CR included, although
  // XML's own rules would turn them into blanks inside an attribute.
  const ReadCase cases[] = {
      {"plain rows", TwoFieldFile(plain + "<z:row A=''/>"), {{"x", "y"}, {"", std::nullopt}}},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + TwoFieldFile(plain), {{"x", "y"}}},
      {"UTF-16 little-endian",
       Utf16(TwoFieldFile("<z:row A='\xED\x95\x9C' B='\xF0\x9F\x98\x80'/>"), false),
       {{"\xED\x95\x9C", "\xF0\x9F\x98\x80"}}},
      {"UTF-16 big-endian", Utf16(TwoFieldFile(plain), true), {{"x", "y"}}},
      {"double quotes and named entities",
       TwoFieldFile("<z:row A=\"&lt;&amp;&gt;&apos;&quot;\" B=\"&#x41;&#66;\"/>"),
       {{"<&>'\"", "AB"}}},
      {"raw tab and line breaks kept",
       TwoFieldFile("<z:row A='a\tb\r\nc\nd\re'/>"),
       {{"a\tb\r\nc\nd\re", std::nullopt}}},
      {"raw control characters, NUL too",
       TwoFieldFile(std::string("<z:row A='a\x01") + '\0' + "b'/>"),
       {{std::string("a\x01") + '\0' + "b", std::nullopt}}},
      {"inserts, updates and deletes",
       TwoFieldFile(
           "<rs:update><rs:original><z:row A='old' B='keep'/></rs:original><z:row A='new'/></rs:update>"
           "<z:row A='plain'/>"
           "<rs:insert><z:row A='ins1'/><z:row B='ins2'/></rs:insert>"
           "<rs:delete><z:row A='gone'/></rs:delete>"
           "<rs:update><rs:original><z:row A='a' B='b'/></rs:original><z:row rs:forcenull='A B'/></rs:update>"),
       {{"new", "keep"},
        {"plain", std::nullopt},
        {"ins1", std::nullopt},
        {std::nullopt, "ins2"},
        {std::nullopt, std::nullopt}}},
      {"an update without changes keeps its original",
       TwoFieldFile("<rs:update><rs:original><z:row A='same'/></rs:original></rs:update>"),
       {{"same", std::nullopt}}},
      {"other prefixes, matched by namespace",
       "<root xmlns:a='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:b='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
       " xmlns:c='urn:schemas-microsoft-com:rowset'><a:Schema id='S'><a:ElementType name='r'>"
       "<a:AttributeType name='A' c:number='1'><a:datatype b:type='string' c:dbtype='str' "
       "b:maxLength='10'/></a:AttributeType>"
       "<a:AttributeType name='B' c:number='2' b:type='string'/></a:ElementType></a:Schema>"
       "<c:data xmlns:q='#S'><q:r A='x' c:forcenull='B' B='dropped'/><q:r B='y' other='ignored'/></c:data></root>",
       {{"x", std::nullopt}, {std::nullopt, "y"}}},
  };
  for (const ReadCase& c : cases) {
    try {
      TableFileContent content = ParseTableFile(c.file, "case.xml");
      ASSERT_EQ(content.fields.Count(), 2u) << c.what;
      EXPECT_EQ(content.fields[0].name, "A") << c.what;
      EXPECT_EQ(content.fields[0].width, 10u) << c.what;
      EXPECT_EQ(content.fields[1].width, kUnlimited) << c.what;  // a wide string's width counts characters
      EXPECT_EQ(RowsOf(content), c.rows) << c.what;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
    ExpectSameReadFromTheFile(c.file);
  }
}

const char kRowsetRoot[] =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
    " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>";

// A schema of ADO's own layout with the types it writes: an integer key, an 8-bit
// fixed-length string, a wide string, a number with scale, a binary and a date.
const char kTypedSchema[] =
    "<s:Schema id='RowsetSchema'>\r\n"
    "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n"
    "\t\t<s:AttributeType name='ID' rs:number='1' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='0' rs:fixedlength='true' rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='CODE' rs:number='2' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='6' rs:precision='0' rs:fixedlength='true'"
    " rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='c2' rs:name='Wide Name' rs:number='3' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='string' dt:maxLength='80' rs:precision='0' rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='AMOUNT' rs:number='4' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='4' rs:precision='18'"
    " rs:fixedlength='true'\r\n"
    "\t\t\t rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='BLOB' rs:number='5' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='bin.hex' dt:maxLength='2000' rs:precision='0' rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:AttributeType name='STAMP' rs:number='6' rs:nullable='true' rs:write='true'>\r\n"
    "\t\t\t<s:datatype dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='0' rs:precision='0'"
    " rs:fixedlength='true'\r\n"
    "\t\t\t rs:maybenull='false'/>\r\n"
    "\t\t</s:AttributeType>\r\n"
    "\t\t<s:extends type='rs:rowbase'/>\r\n"
    "\t</s:ElementType>\r\n"
    "</s:Schema>\r\n";

std::string TypedFile(const std::string& rows) {
  return std::string(kTwoRowExample).substr(0, std::string(kTwoRowExample).find("<s:Schema")) + kTypedSchema +
         "<rs:data>\r\n" + rows + "</rs:data>\r\n</xml>";
}

// 11 is the length of </s:Schema>, so the closing tag is included but not the line break after it.
// If either tag is missing the result is an empty string, which fails the comparison instead of
// making substr throw.
std::string SchemaOf(const std::string& file) {
  std::size_t begin = file.find("<s:Schema"), end = file.find("</s:Schema>");
  return begin == std::string::npos || end == std::string::npos ? "" : file.substr(begin, end + 11 - begin);
}

TEST(TableFileDeclarationTest, FieldsGoBackDeclaredAsTheyWereReadAndValuesAsTheyWereWritten) {
  // The values are ones a reader could be tempted to tidy: trailing blanks in CODE, a leading zero
  // and trailing zeros in AMOUNT. The second row leaves out five of the six fields, which must
  // read as null.
  const std::string file = TypedFile(
      "\t<z:row ID='1' CODE='ab    ' c2='\xED\x95\x9C' AMOUNT='0012.5000' BLOB='00ff' STAMP='2001-02-02T01:03:00'/>\r\n"
      "\t<z:row ID='2'/>\r\n");
  TableFileContent content = ParseTableFile(file, "typed.xml");
  ASSERT_EQ(content.fields.Count(), 6u);
  EXPECT_EQ(content.fields[1].width, 6u);  // an 8-bit string's width holds
  EXPECT_EQ(content.fields[2].name, "Wide Name");
  EXPECT_EQ(content.fields[2].width, kUnlimited);
  const std::string saved = FormatTableFile(content.fields, content.rows, AllRows(content.rows));
  // Just the schema is held to the bytes, since the rows went in without an rs:insert around them
  // and the writer adds one.
  EXPECT_EQ(SchemaOf(saved) + "\r\n", kTypedSchema);  // byte for byte
  TableFileContent back = ParseTableFile(saved, "again.xml");
  for (std::size_t f = 0; f < 6; ++f) {
    ASSERT_TRUE(back.fields[f].declared && content.fields[f].declared);
    EXPECT_EQ(*back.fields[f].declared, *content.fields[f].declared) << f;
  }
  // Attributes in no namespace a file can declare, or one not ADO's, are left out.
  std::string odd = file;
  // The search text ends in >, which finds the first field's tag; the 15 characters replaced stop
  // before that >, so the added attributes land inside the tag.
  odd.replace(odd.find("rs:write='true'>"), 15, "rs:write='true' :rs:odd='1' x:y:z='2' xmlns:o='urn:o' o:other='3'");
  TableFileContent oddRead = ParseTableFile(odd, "odd.xml");
  EXPECT_EQ(*oddRead.fields[0].declared, *content.fields[0].declared);
  // Numbers and dates keep the text they were read with.
  EXPECT_EQ(RowsOf(back), (std::vector<Values>{{"1", "ab    ", "\xED\x95\x9C", "0012.5000", "00ff", "2001-02-02T01:03:00"},
                                               {"2", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt}}));
}

// Two fields, ID (an integer) and c1 alias "Second Field" (an 8-bit string of
// width 7), declared in the row's element type out of number order, and declared
// apart and referred to from it.
TEST(TableFileReaderTest, TakesFieldsInNumberOrderOrInTheOrderOfReferencesWithAliases) {
  // Rows name this field by its alias c1, while the table must call it Second Field. In the first
  // file it is declared ahead of ID, so going by the order of the text instead of rs:number would
  // swap the two fields.
  const std::string c1 =
      "<s:AttributeType name='c1' rs:name='Second Field' rs:number='2'><s:datatype dt:type='string' rs:dbtype='str' "
      "dt:maxLength='7'/></s:AttributeType>\r\n";
  const std::string id =
      "<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>\r\n";
  const std::string data = "</s:Schema>\r\n<rs:data><z:row c1='v' ID='12'/><z:row ID='13'/></rs:data></xml>";
  // The first file declares both fields inside s:ElementType; the second declares them directly in
  // the schema and refers to them from there. The type `unused` is not referred to and so must add
  // no field.
  const std::string files[] = {
      std::string(kRowsetRoot) + "<s:Schema id='RowsetSchema'><s:ElementType name='row'>\r\n" + c1 + id +
          "</s:ElementType>" + data,
      std::string(kRowsetRoot) + "<s:Schema id='RowsetSchema'>\r\n" + id + c1 +
          "<s:AttributeType name='unused' dt:type='int'/>\r\n<s:ElementType name='row' content='eltOnly'>\r\n"
          "<s:attribute type='ID'/><s:attribute type='c1'/>\r\n<s:extends type='rs:rowbase'/></s:ElementType>\r\n" +
          data,
  };
  for (const std::string& file : files) {
    TableFileContent content = ParseTableFile(file, "order.xml");
    ASSERT_EQ(content.fields.Count(), 2u);
    EXPECT_EQ(content.fields[0].name, "ID");
    EXPECT_EQ(content.fields[0].width, kUnlimited);  // not a string: no text width
    EXPECT_EQ(content.fields[1].name, "Second Field");
    EXPECT_EQ(content.fields[1].width, 7u);
    EXPECT_EQ(RowsOf(content), (std::vector<Values>{{"12", "v"}, {"13", std::nullopt}}));
    ExpectSameReadFromTheFile(file);
    // Saved, both are declared in the row's element type, as they were declared.
    TableFileContent back = ParseTableFile(FormatTableFile(content.fields, content.rows, AllRows(content.rows)), "b");
    ASSERT_EQ(back.fields.Count(), 2u);
    for (std::size_t f = 0; f < 2; ++f) EXPECT_EQ(*back.fields[f].declared, *content.fields[f].declared);
    EXPECT_EQ(RowsOf(back), RowsOf(content));
  }
}

TEST(TableFileDeclarationTest, BinaryValuesWrappedOverLinesAreTheirDigitsAlone) {
  // White space falls between groups of 16, 16 and 4 digits, 18 bytes in total. The mix of capital
  // and small letters has to survive, as `digits` shows.
  const std::string wrapped = "0001020304050607\r\n\t\t08090a0b0C0D0E0F\r\n\t\t1011";
  const std::string digits = "0001020304050607" "08090a0b0C0D0E0F" "1011";
  // A few rows go through the document; thousands through the pieces of a run,
  // one of which holds a value the fast reader leaves to the document.
  for (int rows : {2, 5000}) {
    std::string data = "\t<rs:insert>\r\n";
    for (int i = 0; i < rows; ++i) {
      // Odd rows have the wrapped form, even rows the plain one. Row 3000, which exists in the
      // larger table alone, also carries an unknown entity, the value that sends its piece to the
      // document.
      data += "\t\t<z:row ID='" + std::to_string(i) + "' BLOB='" + (i % 2 ? wrapped : digits) + "'" +
              (i == 3000 ? " c2='&#x20AC;&unknown;'" : "") + "/>\r\n";
    }
    data += "\t</rs:insert>\r\n";
    const std::string file = TypedFile(data);
    std::string outcome = OutcomeOf([&] { return ParseTableFile(file, "bin.xml"); });
    // OutcomeOf gives a refusal as text that starts with the exception's name, so this catches an
    // EOleException; the outcome of a table that was read starts with ID/.
    ASSERT_EQ(outcome.rfind("EOle", 0), std::string::npos) << outcome.substr(0, 300);
    if (rows == 2) {
      TableFileContent content = ParseTableFile(file, "bin.xml");
      for (RowId row = 0; row < 2; ++row) EXPECT_EQ(content.rows.Get(row, 4), FieldValue(digits));
    }
    ExpectSameReadFromTheFile(file);
  }
  std::string small = TypedFile("\t<z:row ID='1' BLOB='" + wrapped + "'/>\r\n");
  TableFileContent content = ParseTableFile(small, "bin.xml");
  EXPECT_EQ(content.rows.Get(0, 4), FieldValue(digits));
}

TEST(TableFileReaderTest, DecodesTheDeclaredEncodingAndUtf16WithoutAMark) {
  // The bytes 0xE9, 0xFC and 0xDF are single characters in Latin-1 and do not form valid UTF-8
  // here, so a reader that passed over the declaration could not give these values.
  const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n" +
                             TwoFieldFile("<z:row A='caf\xE9' B='\xFC\xDF'/>");
  EXPECT_EQ(RowsOf(ParseTableFile(latin1, "latin1.xml")),
            (std::vector<Values>{{"caf\xC3\xA9", "\xC3\xBC\xC3\x9F"}}));
  ExpectSameReadFromTheFile(latin1);
  const std::string cp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" +
                             TwoFieldFile("<z:row A='\x80'/>");
  EXPECT_EQ(RowsOf(ParseTableFile(cp1252, "cp1252.xml")), (std::vector<Values>{{"\xE2\x82\xAC", std::nullopt}}));
  const std::string declaredUtf8 = "<?xml version='1.0' encoding='utf-8'?>" + TwoFieldFile("<z:row A='\xC3\xA9'/>");
  EXPECT_EQ(RowsOf(ParseTableFile(declaredUtf8, "u.xml")), (std::vector<Values>{{"\xC3\xA9", std::nullopt}}));
  for (bool bigEndian : {false, true}) {
    // Cutting two bytes removes the mark, so the byte order has to be found from the text itself,
    // where a zero byte stands beside the opening <.
    const std::string unmarked = Utf16(TwoFieldFile("<z:row A='\xED\x95\x9C'/>"), bigEndian).substr(2);
    EXPECT_EQ(RowsOf(ParseTableFile(unmarked, "u16.xml")), (std::vector<Values>{{"\xED\x95\x9C", std::nullopt}}));
    ExpectSameReadFromTheFile(unmarked);
  }
}

TEST(TableFileReaderTest, AReferenceToANoncharacterNeverComesBackAsNul) {
  // The placeholder NULs stand for while pugixml reads must not be one a reference makes.
  for (const char* reference : {"&#xFDD0;", "&#64976;", "&#x0FDD0;"}) {
    // The three references are one character, U+FDD0, in hexadecimal, in decimal and with a
    // leading zero. The raw NUL in the same row makes the reader need a placeholder while such a
    // reference is present.
    const std::string file = TwoFieldFile(std::string("<z:row A='nul") + '\0' + "' B='" + reference + "'/>");
    // Length 4 takes the literal's closing zero along, so the first value is nul followed by a NUL
    // byte. The second must be U+FDD0 itself.
    EXPECT_EQ(RowsOf(ParseTableFile(file, "nc.xml")),
              (std::vector<Values>{{std::string("nul", 4), "\xEF\xB7\x90"}}))
        << reference;
    ExpectSameReadFromTheFile(file);
  }
}

TEST(TableFileReaderTest, AttributeNamesShorterThanAFieldNameAreToldApart) {
  // A row attribute is compared with each field's name up to its own end, never past it.
  const std::string longName(300, 'F');
  // The attribute of 299 letters is the beginning of the 300-letter field name and must count as
  // unknown, which leaves the second field null in both rows.
  std::string file = TwoFieldFile("<z:row e='' A='x'/><z:row " + longName.substr(0, 299) + "='y' A='z'/>");
  file.replace(file.find("name='B'"), 8, "name='" + longName + "'");
  TableFileContent content = ParseTableFile(file, "long.xml");
  ASSERT_EQ(content.fields.Count(), 2u);
  EXPECT_EQ(content.fields[1].name, longName);
  EXPECT_EQ(RowsOf(content), (std::vector<Values>{{"x", std::nullopt}, {"z", std::nullopt}}));
}

struct RefusalCase {
  const char* what;
  std::string file;
  const char* message;  // the part after "is not a saved record set: "
};

TEST(TableFileReaderTest, RefusesWhatIsNotASavedRecordSetSayingWhereAndWhat) {
  const RefusalCase cases[] = {
      {"empty", "", "no document element found"},
      {"not XML", "hello", "no document element found"},
      {"unclosed", "<xml>\r\n<a>\r\n</xml>", "start-end tags mismatch (line 3, column 3)"},
      {"a resource file",
       "<?xml version=\"1.0\"?>\r\n<Resources CodePage=\"1252\">\r\n<StrRes Name=\"a\" Text=\"b\"/>\r\n</Resources>",
       "the root element <Resources> holds no s:Schema element (line 2, column 1)"},
      {"schema under another namespace",
       "<xml xmlns:s='urn:other'><s:Schema/><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'/></xml>",
       "holds no s:Schema element"},
      {"schema without element type", "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'>\n <s:Schema/></xml>",
       "the s:Schema element holds no s:ElementType element (line 2, column 2)"},
      {"no fields",
       "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Schema><s:ElementType "
       "name='row'/></s:Schema></xml>",
       "the s:ElementType element defines no fields"},
      {"no data", TwoFieldFile("").replace(TwoFieldFile("").find("<rs:data>"), 19, ""),
       "the root element holds no rs:data element"},
      {"unexpected element in the data", TwoFieldFile("\r\n<z:row A='x'/>\r\n<rs:other/>"),
       "unexpected element <rs:other> in rs:data (line 8, column 1)"},
      {"a foreign row in an insert", TwoFieldFile("<rs:insert><row A='x'/></rs:insert>"),
       "unexpected element <row> in rs:insert"},
      {"a bad number", TwoFieldFile("").replace(TwoFieldFile("").find("rs:number='2'"), 13, "rs:number='two'"),
       "rs:number='two' is not a number"},
      {"a bad width", TwoFieldFile("").replace(TwoFieldFile("").find("dt:maxLength='10'"), 17, "dt:maxLength='-1'"),
       "dt:maxLength='-1' is not a number"},
      {"a field defined twice", TwoFieldFile("").replace(TwoFieldFile("").find("name='B'"), 8, "name='A'"),
       "the field name 'A' is defined twice"},
      // Bytes and references that are not well-formed text.
      {"an invalid UTF-8 byte", TwoFieldFile("\r\n<z:row A='a\xFF" "b'/>"),
       "the byte 0xFF is not valid UTF-8 (line 7, column 12)"},
      {"a sequence cut off by the end", TwoFieldFile("<z:row A='x'/>") + "\xE4\xBD",
       "the byte 0xE4 is not valid UTF-8"},
      {"an overlong form", TwoFieldFile("<z:row A='\xC0\xAF'/>"), "the byte 0xC0 is not valid UTF-8"},
      {"a reference to NUL", TwoFieldFile("\r\n<z:row A='a&#0;b'/>"),
       "the character reference &#0; stands for no character a value can hold (line 7, column 12)"},
      {"a reference to a surrogate", TwoFieldFile("<z:row A='&#xD800;'/>"), "the character reference &#xD800;"},
      {"a reference past Unicode", TwoFieldFile("<z:row A='&#x110000;'/>"), "the character reference &#x110000;"},
      {"a second root element", TwoFieldFile("<z:row A='1'/>") + "\r\n" + TwoFieldFile("<z:row A='2'/>"),
       "a second root element <xml> follows the first (line 7, column 1)"},
      {"NUL bytes after the table", TwoFieldFile("<z:row A='1'/>") + "\r\n" + std::string(5000, '\0'),
       "a NUL byte stands outside any value (line 7, column 1)"},
      {"a NUL byte in a tag", TwoFieldFile(std::string("<z:row A='1'") + '\0' + "/>"),
       "a NUL byte stands outside any value (line 6, column 22)"},
      {"cut short in a value, NULs after it", TwoFieldFile("").substr(0, TwoFieldFile("").size() - 16) +
       "\r\n\t<z:row A='cu" + std::string(3000, '\0'), "the file ends inside the tag that begins here (line 7, column 2)"},
      {"cut short in a value holding an invalid byte",
       TwoFieldFile("").substr(0, TwoFieldFile("").size() - 16) + "<z:row A='a\xFF", "the file ends inside the tag"},
      {"cut short in a comment", TwoFieldFile("").substr(0, TwoFieldFile("").size() - 16) + "<!-- ",
       "the file ends inside the comment that begins here (line 6, column 10)"},
      {"an unknown declared encoding", "<?xml version='1.0' encoding='x-none'?>" + TwoFieldFile(""),
       "the declared encoding 'x-none' is not one this system knows (line 1, column 1)"},
      {"a byte the declared encoding lacks",
       "<?xml version='1.0' encoding='ASCII'?>\n" + TwoFieldFile("<z:row A='\xE9'/>"),
       "the byte 0xE9 is not valid in the encoding 'ASCII' (line 7, column 20)"},
      {"a lone UTF-16 surrogate", std::string("\xFF\xFE<\0x\0\x00\xD8>\0", 10),
       "a lone UTF-16 surrogate is not a character (line 1, column 3)"},
      // Field declarations and values ADO would not read.
      {"a reference to no type",
       TwoFieldFile("").replace(TwoFieldFile("").find("<s:AttributeType name='A'"), 0, "<s:attribute type='X'/>"),
       "the s:attribute element refers to the type 'X', which no s:AttributeType of the schema defines"},
      {"a type defined twice",
       TwoFieldFile("").replace(TwoFieldFile("").find("<s:ElementType"), 0,
                                "<s:AttributeType name='T'/><s:AttributeType name='T'/>"),
       "the field type 'T' is defined twice"},
      {"rows of a child record set", TwoFieldFile("<z:row A='1'>\r\n<child B='x'/></z:row>"),
       "the row holds the element <child>: rows of a hierarchical record set cannot be kept in this table"
       " (line 7, column 1)"},
      {"a binary value that is no digits", TypedFile("<z:row ID='1' BLOB='00 fg'/>"),
       "the value '00 fg' of the bin.hex field 'BLOB' is not pairs of hexadecimal digits (line 31, column 1)"},
      {"a binary value of an odd count", TypedFile("\r\n<z:row ID='1' BLOB='0\r\n12'/>"),
       "of the bin.hex field 'BLOB' is not pairs of hexadecimal digits (line 32, column 1)"},
  };
  for (const RefusalCase& c : cases) {
    try {
      ParseTableFile(c.file, "/data/Parlivo.XML");
      ADD_FAILURE() << "accepted: " << c.what;
    } catch (const platform::EOleException& e) {
      // The text is passed in, and the path serves as the name to quote. The prefix must open the
      // message, while the case's part is searched for, so a case may leave out the place.
      std::string prefix = "The table file \"/data/Parlivo.XML\" is not a saved record set: ";
      EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << c.what << ": " << e.Message();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
    }
    ExpectSameReadFromTheFile(c.file);
  }
}

// Long runs of rows are read apart from the rest of the document, a piece at a
// time and, for the forms ADO writes, without pugixml's document. The same rows,
// kept short by comments between them, must read the same.
TEST(TableFileReaderTest, LongRunsOfRowsReadLikeShortOnes) {
  // Forms the fast path reads itself ...
  const std::vector<std::string> adoForms = {
      "<z:row A='plain' B='value'/>",
      "<z:row B=\"double\" A = 'spaced'/>",
      "<z:row A='&#x26;&lt;&gt;&amp;&apos;&quot;&#65;&#x1F600;' B='x'/>",
      "<z:row A='tab\there\r\nbreak' B='\xE4\xBD\xA0\xE5\xA5\xBD'/>",
      "<z:row A='other \xC3\xA4 byte' B=''/>",
      std::string("<z:row A='nul") + '\0' + "inside'/>",
      "<z:row B='only b' extra='ignored'/>",
      "<z:row A='a' B='b' rs:forcenull='B'/>",
      "<z:row A='raw > and < inside'/>",
      "<z:row/>",
  };
  // ... and forms it leaves to pugixml, a piece at a time.
  std::vector<std::string> mixed = adoForms;
  // The capital X and the entity named unknown are outside what XML defines as a reference. Added
  // last, this form is the one mixed.back() gives below.
  mixed.push_back("<z:row A='&#X41;&unknown;' B='&#x0001;one'/>");
  // This has to be a copy and not a reference like `withOneOddRow`: the loop tells the lists apart
  // by address, and with a shared address the eleven forms in turn would not be tested, just the
  // single odd row a second time.
  const std::vector<std::string> otherForms = mixed;
  // Rows in pieces of thousands: one odd row makes its piece alone go to pugixml,
  // between pieces the fast path reads.
  const std::string oddRow = mixed.back();
  const std::vector<std::string>& withOneOddRow = mixed;
  // Pieces of valid UTF-8 without NULs are made into rows on the worker threads.
  std::vector<std::string> validForms;
  for (const std::string& form : adoForms) {
    if (text::IsStrictUtf8(form) && form.find('\0') == std::string::npos) validForms.push_back(form);
  }
  const std::vector<std::string>& plainValid = validForms;
  for (const std::vector<std::string>* forms : {&adoForms, &otherForms, &withOneOddRow, &plainValid}) {
    for (const char* container : {"insert", "data"}) {
      std::string run, broken;
      for (int i = 0; i < 9000; ++i) {
        const std::string& row =
            forms == &withOneOddRow ? (i == 5000 ? oddRow : adoForms[i % adoForms.size()]) : (*forms)[i % forms->size()];
        run += "\r\n\t\t" + row;
        // Both texts get the same rows. In `broken` a comment follows after ten of them, so no run
        // there is longer than ten and the result can serve as the expectation.
        broken += "\r\n\t\t" + row + (i % 10 == 9 ? "<!-- -->" : "");
      }
      auto wrap = [&](const std::string& rows) {
        return std::string(container) == "insert" ? TwoFieldFile("<rs:insert>" + rows + "\r\n\t</rs:insert>")
                                                  : TwoFieldFile(rows);
      };
      std::vector<Values> expected = RowsOf(ParseTableFile(wrap(broken), "short.xml"));
      ASSERT_EQ(expected.size(), 9000u);
      EXPECT_EQ(RowsOf(ParseTableFile(wrap(run), "long.xml")), expected) << container << " " << forms->size();
      ExpectSameReadFromTheFile(wrap(run));
    }
  }
}

// The reader lets go of a value longer than 16 MiB while it looks for its end:
// such a value still reads whole, as a row of a long run and on its own.
TEST(TableFileReaderTest, ValuesLongerThanTheReaderHoldsReadWhole) {
  // 17 MiB, one more than the limit, or 17,825,792 letters.
  const std::string huge(17 << 20, 'h');
  for (int rows : {3, 100}) {
    std::string data;
    // The huge value sits in the last row but one, row 1 of 3 or row 98 of 100, so that one more
    // row is left to show that reading goes on at the right place after it.
    for (int i = 0; i < rows; ++i) data += "\r\n<z:row A='" + std::to_string(i) + "'" + (i == rows - 2 ? " B='" + huge + "'" : "") + "/>";
    const std::string file = TwoFieldFile(data);
    testing::ScratchFolder folder;
    platform::WriteWholeFile(folder.Path("huge.xml"), file);
    TableFileContent content = ReadTableFile(folder.Path("huge.xml"));
    ASSERT_EQ(content.rows.LiveCount(), static_cast<std::size_t>(rows));
    EXPECT_TRUE(content.rows.Get(rows - 2, 1) == FieldValue(huge)) << rows;
    EXPECT_EQ(content.rows.Get(rows - 1, 0), FieldValue(std::to_string(rows - 1)));
  }
}

TEST(TableFileReaderTest, LongRunsKeepNamespacesUpdatesAndDeletes) {
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += "<z:row A='" + std::to_string(i) + "'/>";
  // Rows in an update and in a delete: the update's first row is laid over its original.
  std::string file = TwoFieldFile("<rs:update><rs:original><z:row A='old' B='kept'/></rs:original>" + rows +
                                  "</rs:update><rs:delete>" + rows + "</rs:delete>");
  std::vector<Values> read = RowsOf(ParseTableFile(file, "update.xml"));
  // The update holds 200 rows and the delete another 200 with the same values, so a count of 200
  // shows that the deleted ones were dropped.
  ASSERT_EQ(read.size(), 200u);
  // Row 0 gives A its new value and takes B from the original. The rows after it have no original
  // to draw on, so B is null in the last one.
  EXPECT_EQ(read[0], (Values{"0", "kept"}));
  EXPECT_EQ(read[199], (Values{"199", std::nullopt}));

  // A row that binds its prefix elsewhere is no row, wherever it stands.
  std::string rebound;
  for (int i = 0; i < 200; ++i) {
    rebound += i == 150 ? "\n<z:row xmlns:z='urn:other' A='x'/>" : "\n<z:row A='x'/>";
  }
  try {
    ParseTableFile(TwoFieldFile("<rs:insert>" + rebound + "</rs:insert>"), "rebound.xml");
    ADD_FAILURE() << "a foreign element was read as a row";
  } catch (const platform::EOleException& e) {
    EXPECT_NE(e.Message().find("unexpected element <z:row> in rs:insert (line 157, column 1)"), std::string::npos)
        << e.Message();
  }
}

TEST(TableFileReaderTest, FaultsInsideLongRunsAreReportedWhereTheyAre) {
  std::string rows;
  for (int i = 0; i < 6000; ++i) rows += i == 5000 ? "\n<z:row A 'x'/>" : "\n<z:row A='x'/>";
  try {
    ParseTableFile(TwoFieldFile("<rs:insert>" + rows + "</rs:insert>"), "fault.xml");
    ADD_FAILURE() << "accepted";
  } catch (const platform::EOleException& e) {
    EXPECT_NE(e.Message().find("error parsing element attribute (line 5007,"), std::string::npos) << e.Message();
  }
  ExpectSameReadFromTheFile(TwoFieldFile("<rs:insert>" + rows + "</rs:insert>"));
  // A file whose own elements bear the name the reader gives runs is read whole.
  std::string file =
      TwoFieldFile("<rs:insert>" + std::string(200 * 1, ' ') + rows.substr(0, 200 * 15) + "<_pkRun_0/></rs:insert>");
  // A row with its line break is 15 bytes, so the 3,000 bytes taken are 200 whole rows, none of
  // them the faulty one. The element after them must be refused under its own name and not be
  // taken for a run.
  try {
    ParseTableFile(file, "mark.xml");
    ADD_FAILURE() << "accepted";
  } catch (const platform::EOleException& e) {
    EXPECT_NE(e.Message().find("unexpected element <_pkRun_0> in rs:insert"), std::string::npos) << e.Message();
  }
  ExpectSameReadFromTheFile(file);
}

TEST(TableFileReaderTest, AMissingFileFailsToOpenWithTheFileError) {
  testing::ScratchFolder folder;
  // A file that cannot be opened is told apart from one with bad content, which gives an
  // EOleException.
  EXPECT_THROW(ReadTableFile(folder.Path("absent.xml")), platform::EFOpenError);
}

}  // namespace
}  // namespace editor
