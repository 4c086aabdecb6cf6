/*
 * Tests writing a table as ADO rowset XML and reading it back. On the writing side, rows built in
 * a RowStore go through FormatTableFile or WriteTableFile, and the text is compared with literal
 * bytes or parsed again. On the reading side, texts go through ParseTableFile and come out as
 * plain vectors of optional strings, in which null and empty stay distinct; refusals are compared
 * by their messages. Many reader tests then store the same text in a scratch folder and read it
 * with several block sizes, so that the in-memory and the from-file reader must agree, error texts
 * included.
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

// Each row must list fieldCount values in field order. An absent optional is passed on as a null
// field, while an empty string stays a value of its own; the writer treats the two differently.
RowStore MakeRows(std::size_t fieldCount, const std::vector<Values>& rows) {
  RowStore store(fieldCount);
  for (const Values& row : rows) {
    std::vector<FieldValue> views;
    for (const auto& value : row) views.push_back(value ? FieldValue(*value) : std::nullopt);
    store.Add(views);
  }
  return store;
}

// Row ids are taken to be 0 to SlotCount() - 1, so for a store from MakeRows an id doubles as the
// index of its source row. The saved-order test relies on this when it looks up values[order[i]].
std::vector<RowId> AllRows(const RowStore& rows) {
  std::vector<RowId> ids;
  for (RowId row = 0; row < rows.SlotCount(); ++row) ids.push_back(row);
  return ids;
}

// Copies every value into a string of its own, so the result may outlive the content; callers pass
// the temporary that ParseTableFile returns. Nulls stay nullopt, which lets a plain vector
// comparison tell them from empty strings.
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

// The exact bytes expected from the writer: CRLF line ends, tabs for indentation and no line break
// after the closing tag. The second row has a null Translated, so that attribute is left out
// altogether. In the first row the start tag has reached 91 bytes before Translated, counting the
// escapes as written, which is short enough for the attribute to stay on the same line.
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

  // Without rows the rs:insert element is left out too, not written empty: rs:data opens and
  // closes on consecutive lines.
  RowStore none(4);
  std::string empty = FormatTableFile(FieldSet::ResourceFields(), none, {});
  EXPECT_TRUE(empty.ends_with("</s:Schema>\r\n<rs:data>\r\n</rs:data>\r\n</xml>")) << empty;
}

TEST(TableFileWriterTest, EscapesOnlyTheFiveCharactersAndLineControls) {
  FieldSet fields({{"A", kUnlimited}, {"B", kUnlimited}});
  // The NUL is appended as a single char because a string literal converted to std::string would
  // end at it. The control character 1, the NUL and the three-byte euro sign are expected to pass
  // through raw, between bars that make them easy to place.
  std::string specials = std::string("&<>'\"\t\r\n|\x01|") + '\0' + "|\xE2\x82\xAC";
  RowStore rows = MakeRows(2, {{specials, ""}});
  std::string file = FormatTableFile(fields, rows, AllRows(rows));
  // The hexadecimal digits differ in case on purpose of the format checked here: the brackets are
  // &#x3c; and &#x3e; in lower case, CR and LF are &#xD; and &#xA; in upper case. The empty second
  // value gives B='', where a null would give no attribute at all.
  std::string expected =
      std::string("<z:row A='&#x26;&#x3c;&#x3e;&#x27;&#x22;&#x9;&#xD;&#xA;|\x01|") + '\0' + "|\xE2\x82\xAC' B=''/>";
  EXPECT_NE(file.find(expected), std::string::npos);
  // A field without a width is written without dt:maxLength.
  EXPECT_NE(file.find("<s:datatype dt:type='string' rs:dbtype='str' rs:precision='0'/>"), std::string::npos);
}

TEST(TableFileWriterTest, BreaksLongStartTagsBetweenAttributesLikeAdo) {
  // "\t\t<z:row ResFile='f' ResID='i' Original='" is 41 bytes and "'" closes it.
  for (std::size_t lineBefore : {104u, 105u, 106u, 108u}) {
    // 42 is the 41 bytes before the value plus its closing quote, so for lineBefore 105 the value
    // has 63 letters. The assertion on line.size() below guards this sum if the row's text is
    // changed.
    std::string original(lineBefore - 42, 'o');
    RowStore rows = MakeRows(4, {{"f", "i", original, "t"}});
    std::string file = FormatTableFile(FieldSet::ResourceFields(), rows, AllRows(rows));
    std::string line = "\t\t<z:row ResFile='f' ResID='i' Original='" + original + "'";
    ASSERT_EQ(line.size(), lineBefore);
    // The tag is broken before the next attribute once the line is longer than 105 bytes: at 105
    // Translated stays on the line, at 106 it moves down. The break comes in addition to the
    // separating space, hence the space after the three tabs.
    bool broken = lineBefore > 105;
    std::string expected = line + (broken ? "\r\n\t\t\t Translated='t'/>\r\n" : " Translated='t'/>\r\n");
    EXPECT_NE(file.find(expected), std::string::npos) << lineBefore;
  }
}

TEST(TableFileWriterTest, AliasesNamesThatAreNotXmlNames) {
  // An alias is made from "c" and the field's zero-based position. The first field would become
  // c0, but the second field really has that name, so the alias gets an underscore: c0_. The
  // fourth, a Korean letter, becomes c3. The true name goes into rs:name, and rows use the alias.
  FieldSet fields({{"Res File", 10}, {"c0", 10}, {"ok_name", 10}, {"\xED\x95\x9C", 10}});
  RowStore rows = MakeRows(4, {{"a", "b", "c", "d"}});
  std::string file = FormatTableFile(fields, rows, AllRows(rows));
  EXPECT_NE(file.find("<s:AttributeType name='c0_' rs:name='Res File' rs:number='1'"), std::string::npos) << file;
  EXPECT_NE(file.find("<s:AttributeType name='c0' rs:number='2'"), std::string::npos);
  EXPECT_NE(file.find("<s:AttributeType name='c3' rs:name='\xED\x95\x9C' rs:number='4'"), std::string::npos);
  EXPECT_NE(file.find("<z:row c0_='a' c0='b' ok_name='c' c3='d'/>"), std::string::npos);
  // Reading must undo the aliases: the fields come back under their rs:name, and the values under
  // c0_ and c3 land in the first and fourth field.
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
    // Every 97th row gets 150 letters, which alone exceeds the 105-byte limit, so its tag breaks
    // before Translated; the others get 0 to 12. Every fifth row has a null Translated.
    std::string filler(i % 97 == 0 ? 150 : i % 13, 'x');  // some rows break their tag
    values.push_back({"file" + std::to_string(i % 4), "id" + std::to_string(i), filler + "&'",
                      i % 5 == 0 ? std::nullopt : std::optional<std::string>("\xE4\xBD\xA0")});
  }
  RowStore rows = MakeRows(4, values);
  std::vector<RowId> order = AllRows(rows);
  // Swapping keeps the list a permutation, so no row is lost or doubled, and the fixed multiplier
  // gives the same order on each run: index 1 swaps with 7919, index 4 with 31676 % 30000 = 1676.
  for (std::size_t i = 0; i < order.size(); ++i) std::swap(order[i], order[(i * 7919) % order.size()]);
  testing::ScratchFolder folder;
  WriteTableFile(folder.Path("t.xml"), FieldSet::ResourceFields(), rows, order);
  std::string written = platform::ReadWholeFile(folder.Path("t.xml"));
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which hold 30000 rows
  // each.
  EXPECT_TRUE(written == FormatTableFile(FieldSet::ResourceFields(), rows, order));
  std::vector<Values> back = RowsOf(ParseTableFile(written, "t.xml"));
  ASSERT_EQ(back.size(), order.size());
  // Row i of the file must be the row whose id stands at order[i], not row i of the store. The
  // step of 1111 samples 28 rows, from 0 to 29997.
  for (std::size_t i = 0; i < order.size(); i += 1111) EXPECT_EQ(back[i], values[order[i]]) << i;
}

TEST(TableFileRoundTripTest, GivesBackFieldsWidthsAndValues) {
  FieldSet fields({{"ResFile", 40}, {"ResID", 40}, {"Original", 250}, {"Translated", 250}, {"Note", kUnlimited}});
  // The explicit length 10 keeps the NUL and what follows it in "nul\0inside". The last row is
  // null throughout and so has no attributes to write, yet it must still come back as a row.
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

// Encodes the text with its byte-order mark in front. A character beyond the 16-bit range is two
// units, each written in the chosen byte order. For example U+D55C becomes D5 5C big-endian and 5C
// D5 little-endian.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::u16string chars = text::ToUtf16(utf8, "UTF-8");
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : chars) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    // The braces matter: they make a string of these two characters, while parentheses would mean
    // a count and a fill character.
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

// What reading gives: the fields and rows, or the refusal's text.
std::string OutcomeOf(const std::function<TableFileContent()>& read) {
  // Only platform exceptions become text; anything else leaves this function and fails the test.
  // The kind is part of the text, so the same message thrown as another kind counts as a
  // difference.
  try {
    TableFileContent content = read();
    std::string outcome;
    for (std::size_t f = 0; f < content.fields.Count(); ++f) {
      outcome += content.fields[f].name + "/" + std::to_string(content.fields[f].width) + ";";
    }
    for (const Values& row : RowsOf(content)) {
      outcome += "\n";
      // Values are quoted and null is not, so the string "null" gives 'null' and cannot be
      // mistaken for a missing value.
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
  // The in-memory read is given the same path as the file read, because refusals quote the name
  // and the two texts are compared whole.
  std::string inMemory = OutcomeOf([&] { return ParseTableFile(text, path); });
  // Tiny blocks put a seam inside every construct of a small file.
  const std::vector<std::size_t> blocks = text.size() < 50000 ? std::vector<std::size_t>{16, 61, 4096, 1 << 20}
                                                              : std::vector<std::size_t>{997, 1 << 20};
  // A text of 50000 bytes or more skips the smallest blocks but still gets many seams from 997:
  // 50000 bytes make 51 blocks.
  for (std::size_t block : blocks) {
    std::string fromFile = OutcomeOf([&] { return ReadTableFile(path, block); });
    EXPECT_TRUE(fromFile == inMemory) << "blocks of " << block << ":\n" << fromFile.substr(0, 300) << "\n---\n"
                                      << inMemory.substr(0, 300);
  }
}

// One accepted text with its expected rows. The text is a std::string, not a character pointer,
// since some cases contain NUL bytes.
struct ReadCase {
  const char* what;
  std::string file;
  std::vector<Values> rows;
};

TEST(TableFileReaderTest, ReadsTheFormsAdoWrites) {
  const std::string plain = "<z:row A='x' B='y'/>";
  // The update cases show how rows combine: the new row is laid over its original, so A='new' over
  // A='old' B='keep' gives new and keep, and rs:forcenull='A B' clears both. Forcenull also wins
  // over a value in the same row, as with B='dropped'. Deleted rows yield nothing, and attributes
  // that name no field are skipped. In the last case the literals are split after the hex escapes
  // because a following b would be read as another hex digit.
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
      {"invalid UTF-8 repaired",
       TwoFieldFile("<z:row A='a\xFF"
                    "b'/>"),
       {{"a\xEF\xBF\xBD"
         "b",
         std::nullopt}}},
  };
  for (const ReadCase& c : cases) {
    // Catching here turns a refusal into a failure that names its case, and the remaining cases
    // still run. A wrong field count does end the test, since the checks below index both fields.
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

TEST(TableFileReaderTest, AttributeNamesShorterThanAFieldNameAreToldApart) {
  // A row attribute is compared with each field's name up to its own end, never past it.
  const std::string longName(300, 'F');
  // Neither e nor the 299-letter name is a field, the latter being one letter short of the second
  // field's name. Both must be ignored, leaving the second field null in both rows.
  std::string file = TwoFieldFile("<z:row e='' A='x'/><z:row " + longName.substr(0, 299) + "='y' A='z'/>");
  // 8 is the length of name='B', so the whole attribute is replaced and the schema's second field
  // gets the 300-letter name.
  file.replace(file.find("name='B'"), 8, "name='" + longName + "'");
  TableFileContent content = ParseTableFile(file, "long.xml");
  ASSERT_EQ(content.fields.Count(), 2u);
  EXPECT_EQ(content.fields[1].name, longName);
  EXPECT_EQ(RowsOf(content), (std::vector<Values>{{"x", std::nullopt}, {"z", std::nullopt}}));
}

TEST(TableFileReaderTest, TakesFieldsInNumberOrderWithAliases) {
  // The schema lists the field numbered 2 first, and the result must follow rs:number, so ID comes
  // out at index 0. The row refers to the other field by its alias c1, not by Second Field. ID is
  // an int whose dt:maxLength of 4 must not limit its five-digit text.
  std::string file =
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
      " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
      "<s:ElementType name='row'>"
      "<s:AttributeType name='c1' rs:name='Second Field' rs:number='2'><s:datatype dt:type='string' rs:dbtype='str' "
      "dt:maxLength='7'/></s:AttributeType>"
      "<s:AttributeType name='ID' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>"
      "</s:ElementType></s:Schema><rs:data><z:row ID='12345' c1='v'/></rs:data></xml>";
  TableFileContent content = ParseTableFile(file, "order.xml");
  ASSERT_EQ(content.fields.Count(), 2u);
  EXPECT_EQ(content.fields[0].name, "ID");
  EXPECT_EQ(content.fields[0].width, kUnlimited);  // not a string: no text width
  EXPECT_EQ(content.fields[1].name, "Second Field");
  EXPECT_EQ(content.fields[1].width, 7u);
  EXPECT_EQ(RowsOf(content), (std::vector<Values>{{"12345", "v"}}));
}

// One refused text. The message is searched for as a fragment, so a case may leave out the place
// when only the reason matters.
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
  };
  for (const RefusalCase& c : cases) {
    try {
      ParseTableFile(c.file, "/data/Parlivo.XML");
      ADD_FAILURE() << "accepted: " << c.what;
    } catch (const platform::EOleException& e) {
      std::string prefix = "The table file \"/data/Parlivo.XML\" is not a saved record set: ";
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the prefix.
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
      "<z:row A='bad \xFF byte' B=''/>",
      std::string("<z:row A='nul") + '\0' + "inside'/>",
      "<z:row B='only b' extra='ignored'/>",
      "<z:row A='a' B='b' rs:forcenull='B'/>",
      "<z:row A='raw > and < inside'/>",
      "<z:row/>",
  };
  // ... and forms it leaves to pugixml, a piece at a time.
  std::vector<std::string> mixed = adoForms;
  mixed.push_back("<z:row A='&#X41;&unknown;' B='&#0;zero'/>");
  // A copy, not a reference: the loop below recognises withOneOddRow by its address, and a second
  // reference to mixed would be taken for it. Cycling through all 11 forms repeats the odd row
  // every 11 rows.
  const std::vector<std::string> otherForms = mixed;
  // Rows in pieces of thousands: one odd row makes its piece alone go to pugixml,
  // between pieces the fast path reads.
  const std::string oddRow = mixed.back();
  // Only the address of this list picks the case; its rows come from adoForms, with oddRow at
  // index 5000 alone.
  const std::vector<std::string>& withOneOddRow = mixed;
  // Pieces of valid UTF-8 without NULs are made into rows on the worker threads.
  std::vector<std::string> validForms;
  // Leaves out the form with the invalid byte and the one with the NUL, so 8 of the 10 remain. One
  // such row would spoil this for its whole piece.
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
        // A comment after every tenth row keeps the runs at ten rows, while run holds all 9000 in
        // one stretch. The rows themselves are the same in both.
        broken += "\r\n\t\t" + row + (i % 10 == 9 ? "<!-- -->" : "");
      }
      // Rows may stand in an rs:insert or directly in rs:data, and long runs must be handled in
      // either.
      auto wrap = [&](const std::string& rows) {
        return std::string(container) == "insert" ? TwoFieldFile("<rs:insert>" + rows + "\r\n\t</rs:insert>")
                                                  : TwoFieldFile(rows);
      };
      // The expected rows are themselves read from the broken-up text, so this test proves
      // agreement only. The count of 9000 below catches rows that both readings would drop alike.
      std::vector<Values> expected = RowsOf(ParseTableFile(wrap(broken), "short.xml"));
      ASSERT_EQ(expected.size(), 9000u);
      EXPECT_EQ(RowsOf(ParseTableFile(wrap(run), "long.xml")), expected) << container << " " << forms->size();
      ExpectSameReadFromTheFile(wrap(run));
    }
  }
}

TEST(TableFileReaderTest, LongRunsKeepNamespacesUpdatesAndDeletes) {
  std::string rows;
  for (int i = 0; i < 200; ++i) rows += "<z:row A='" + std::to_string(i) + "'/>";
  // Rows in an update and in a delete: the update's first row is laid over its original.
  std::string file = TwoFieldFile("<rs:update><rs:original><z:row A='old' B='kept'/></rs:original>" + rows +
                                  "</rs:update><rs:delete>" + rows + "</rs:delete>");
  std::vector<Values> read = RowsOf(ParseTableFile(file, "update.xml"));
  ASSERT_EQ(read.size(), 200u);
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
  // A file that cannot be opened is told apart from one with bad content: it gives EFOpenError,
  // not the EOleException of a refusal.
  EXPECT_THROW(ReadTableFile(folder.Path("absent.xml")), platform::EFOpenError);
}

}  // namespace
}  // namespace editor
