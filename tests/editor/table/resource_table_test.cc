/*
 * Drives a TResourceTable through its public calls and checks what a caller and a view can
 * observe: row numbers, field texts, AfterScroll counts, observer events and refusal texts. Each
 * test builds its own table, most often fills it with the same four sample rows, and then walks,
 * filters, sorts, edits or saves it. Edits follow one path throughout: BeginEdit or BeginInsert,
 * then field assignments, then a post or a cancel, where a move, a lookup or a save may do the
 * posting. Positions count from 0 within the filtered and ordered view, while row numbers count
 * from 1 and are -1 when no stored row is current.
 */
#include "editor/table/resource_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failures.h"
#include "table_test_support.h"
#include "text/code_page.h"

namespace editor {
namespace {

using testing::InsertRow;
using testing::RecordingObserver;
using testing::ResourceTableFile;
using testing::ScratchFolder;
using testing::ScrollLog;
using testing::WalkIds;
using Strings = std::vector<std::string>;

// Runs the call and hands back the message of the EDatabaseError it raises, so a test can compare
// the exact text. Any other exception type passes through and fails the test.
template <typename Call>
std::string RefusalOf(Call call) {
  try {
    call();
  } catch (const platform::EDatabaseError& e) {
    return e.Message();
  }
  // A call that wrongly succeeds yields this marker, which equals no expected message, so the
  // comparison fails and prints it.
  return "(no refusal)";
}

// Four rows over two files, inserted out of order.
void FillSample(TResourceTable& table) {
  // Under the default order these stand as vltrcClass prA, vltrcClass prC, vltrcInsp prA,
  // vltrcInsp prB, at positions 0 to 3. Their translations are null, Zeh, empty and Biene in that
  // order. Many tests count on these positions and on having one null and one empty translation,
  // so a changed row here shifts expected numbers all over.
  InsertRow(table, "vltrcInsp", "prB", "Bee", "Biene");
  InsertRow(table, "vltrcClass", "prA", "Ay", std::nullopt);
  InsertRow(table, "vltrcInsp", "prA", "Ay too", "");
  InsertRow(table, "vltrcClass", "prC", "Cee", "Zeh");
}

// ---- Empty tables, walks and the end flag ---------------------------------------------

TEST(ResourceTableTest, AnEmptyTableIsAtTheEndWithNoRowNumber) {
  ScratchFolder folder;
  std::string noRows = folder.Write("empty.xml", ResourceTableFile({}));
  // A table read from a file without rows and one created empty must behave alike, so both go
  // through the same checks.
  for (bool fromFile : {false, true}) {
    TResourceTable table;
    ScrollLog scrolls(table);
    if (fromFile) {
      table.OpenFromFile(noRows);
    } else {
      table.CreateEmpty();
    }
    EXPECT_TRUE(table.AtEnd());
    EXPECT_EQ(table.RowNumber(), -1);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(scrolls.count, 0);  // opening raises no AfterScroll
    table.MoveToFirst();
    EXPECT_TRUE(table.AtEnd());
    EXPECT_EQ(scrolls.count, 1);  // but MoveToFirst does, on an empty view too
    // The end flag is already set, so the step changes nothing and raises no scroll.
    table.MoveToNext();
    EXPECT_EQ(scrolls.count, 1);
    // Reading a field with no current row gives an empty text and does not raise, provided the
    // table is open and the field exists.
    EXPECT_EQ(table.FieldText("Original"), "");
  }
}

TEST(ResourceTableTest, WalksToTheEndKeepingTheLastRowReadable) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  ScrollLog scrolls(table);
  table.MoveToFirst();
  std::vector<int> numbers;
  while (!table.AtEnd()) {
    numbers.push_back(table.RowNumber());
    table.MoveToNext();
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(scrolls.count, 5);                 // MoveToFirst, three steps and the step past the end
  EXPECT_EQ(table.FieldText("ResID"), "prB");  // the last row stays current
  EXPECT_EQ(table.RowNumber(), 4);
  table.MoveToNext();
  EXPECT_EQ(scrolls.count, 5);  // already at the end: nothing

  // Stepping past the end left row 4 current with the end flag set, so one step back lands on row
  // 3 and clears the flag. It does not merely return to row 4.
  table.MoveToPrior();
  EXPECT_FALSE(table.AtEnd());
  EXPECT_EQ(table.RowNumber(), 3);
  table.MoveToLast();
  EXPECT_EQ(table.RowNumber(), 4);
  table.MoveToPosition(1);
  EXPECT_EQ(table.RowNumber(), 2);
  int before = scrolls.count;
  table.MoveToPosition(1);  // already there
  EXPECT_EQ(scrolls.count, before);
  // A position beyond the view is brought back to the last row and not refused.
  table.MoveToPosition(99);
  EXPECT_EQ(table.RowNumber(), 4);
  table.MoveToFirst();
  before = scrolls.count;
  table.MoveToPrior();  // the start flag was set by MoveToFirst
  EXPECT_EQ(scrolls.count, before);
  EXPECT_EQ(table.RowNumber(), 1);
}

// ---- Order ----------------------------------------------------------------------------

TEST(ResourceTableTest, KeyOrderSortsAsTextAndKeepsEachFileTogether) {
  TResourceTable table;
  table.CreateEmpty();
  // The ids go in with lower case ahead of upper case, so the expected A, a, B, b cannot come from
  // the order of insertion. The letter decides first and case only breaks a tie, otherwise B would
  // stand before a. Digits compare as text, which puts 10 before 2.
  for (const char* id : {"2", "10", "b", "B", "a", "A", "1"}) InsertRow(table, "f", id);
  InsertRow(table, "F", "0");   // differs from "f" only in case:
  InsertRow(table, "f", "00");  // it sorts apart from the rows of "f", not among them
  EXPECT_EQ(WalkIds(table), (Strings{"0", "00", "1", "10", "2", "A", "a", "B", "b"}));
  Strings files;
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) files.push_back(table.FieldText("ResFile"));
  EXPECT_EQ(files, (Strings{"F", "f", "f", "f", "f", "f", "f", "f", "f"}));
}

TEST(ResourceTableTest, SettingTheOrderComparesTheTextExactly) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  RecordingObserver views;
  table.AddObserver(&views);
  ScrollLog scrolls(table);

  // A new table already holds this order text. The next call differs only in the case of the last
  // letter, which names the same field but is enough to make the table sort again and reset its
  // views.
  table.SetIndexFieldNames("ResFile;ResID");  // the text it holds: nothing happens
  EXPECT_TRUE(views.events.empty());
  table.SetIndexFieldNames("ResFile;ResId");  // same fields, other text: sorts anew
  EXPECT_EQ(views.events, Strings{"reset"});
  EXPECT_EQ(table.IndexFieldNames(), "ResFile;ResId");
  EXPECT_EQ(scrolls.count, 0);

  table.SetIndexFieldNames("Translated;ResFile;ResId");
  EXPECT_EQ(WalkIds(table), (Strings{"prA", "prA", "prB", "prC"}));  // null, "", Biene, Zeh
  // The unknown field is refused before the order changes, so the names set earlier are still
  // there afterwards, even though the first name in the new text was valid.
  EXPECT_EQ(RefusalOf([&] { table.SetIndexFieldNames("Translated;Nope"); }), "Field 'Nope' not found");
  EXPECT_EQ(table.IndexFieldNames(), "Translated;ResFile;ResId");
  // Without order fields the rows fall back to the sequence in which FillSample inserted them:
  // prB, prA, prA, prC.
  table.SetIndexFieldNames("");
  EXPECT_EQ(WalkIds(table), (Strings{"prB", "prA", "prA", "prC"}));  // the order rows were added in
}

TEST(ResourceTableTest, APostedRowTakesItsPlaceInTheOrder) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  // The order now starts with the field about to be edited, so posting the edit has to move the
  // row. Before the edit the null translation puts it first.
  table.SetIndexFieldNames("Translated;ResFile;ResId");
  table.MoveToFirst();  // prA of vltrcClass, Translated null
  table.BeginEdit();
  table.SetFieldText("Translated", "Zz");
  // With Zz posted the translations run empty, Biene, Zeh, Zz, so the edited row is now the fourth
  // and the step from it runs into the end. Had the target been worked out before the post, the
  // walk would have gone to another row.
  table.MoveToNext();  // posts first: the row moves to the end, and the walk goes on from there
  EXPECT_TRUE(table.AtEnd());
  EXPECT_EQ(table.FieldText("Translated"), "Zz");
  EXPECT_EQ(WalkIds(table), (Strings{"prA", "prB", "prC", "prA"}));
  // The current row stays current through a change of order.
  table.MoveToPosition(1);
  // Position 1 is prB of vltrcInsp, whose Biene follows the empty text. By file and id the same
  // row comes last, so its number goes from 2 to 4 while its fields stay readable.
  table.SetIndexFieldNames("ResFile;ResId");
  EXPECT_EQ(table.FieldText("ResID"), "prB");
  EXPECT_EQ(table.RowNumber(), 4);
}

// ---- Filter ---------------------------------------------------------------------------

TEST(ResourceTableTest, AFileFilterShowsThatFilesRowsNumberedFromOne) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  ScrollLog scrolls(table);
  table.SetFilter("ResFile='vltrcInsp'");
  EXPECT_EQ(table.RowCount(), 4);  // stored only while Filtered is off
  EXPECT_EQ(scrolls.count, 0);
  table.SetFiltered(true);
  // Switching the filter on raises one scroll, and the handler already sees the row number within
  // the filtered view.
  EXPECT_EQ(scrolls.count, 1);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(scrolls.rowNumbers.back(), 1);
  EXPECT_EQ(WalkIds(table), (Strings{"prA", "prB"}));

  table.SetFilter("ResFile='vltrcClass'");  // applies at once while Filtered is on
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(table.FieldText("ResFile"), "vltrcClass");
  table.SetFilter("ResFile='none'");
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_TRUE(table.AtEnd());
  EXPECT_EQ(table.RowNumber(), -1);
  // An empty filter text lets all rows through even though Filtered is still on.
  table.SetFilter("");
  EXPECT_EQ(table.RowCount(), 4);
  table.SetFiltered(false);
  EXPECT_EQ(table.RowCount(), 4);
}

TEST(ResourceTableTest, ARefusedFilterLeavesTheOldOneInForce) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  table.SetFilter("ResFile='vltrcInsp'");
  table.SetFiltered(true);
  // While Filtered is on, a new text must be understood before it replaces the old one. The failed
  // call therefore leaves both the text and the two visible rows as they were.
  EXPECT_THROW(table.SetFilter("ResFile="), platform::EOleException);
  EXPECT_EQ(table.Filter(), "ResFile='vltrcInsp'");
  EXPECT_EQ(table.RowCount(), 2);

  table.SetFiltered(false);
  table.SetFilter("[Nope] = 'x'");  // stored without a look while off
  // The unknown field only comes to light when the filter is applied. The failure leaves Filtered
  // off and all four rows in view, so the table stays usable with the bad text still stored.
  EXPECT_THROW(table.SetFiltered(true), platform::EOleException);
  EXPECT_FALSE(table.Filtered());
  EXPECT_EQ(table.RowCount(), 4);
}

TEST(ResourceTableTest, NullAndEmptyTranslationsAreToldApart) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);  // prA of vltrcClass has a null translation, prA of vltrcInsp an empty one
  table.SetFilter(" [Translated] IS NOT NULL");
  table.SetFiltered(true);
  // Biene, Zeh and the empty translation pass, since an empty text is a value. Only prA of
  // vltrcClass has none.
  EXPECT_EQ(table.RowCount(), 3);
  table.SetFilter(" [Translated] IS NULL");
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_TRUE(table.FieldIsNull("Translated"));
  // FieldText gives the same empty text for a null and for an empty value, so a caller that must
  // tell them apart has to ask FieldIsNull.
  EXPECT_EQ(table.FieldText("Translated"), "");

  // A row edited so that it no longer passes stays in view until the filter changes.
  table.BeginEdit();
  table.SetFieldText("Translated", "now set");
  table.PostRow();
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.RowNumber(), 1);
  // Switching the filter off and on tests each row again, and only then does the translated row
  // drop out.
  table.SetFiltered(false);
  table.SetFiltered(true);
  EXPECT_EQ(table.RowCount(), 0);
}

// ---- Lookup ---------------------------------------------------------------------------

TEST(ResourceTableTest, FindRowFindsExactKeysAndRowsAddedLater) {
  TResourceTable table;
  table.CreateEmpty();
  ScrollLog scrolls(table);
  // The lookup comes before any row exists on purpose: the rows inserted afterwards must still be
  // found, so whatever it has set up has to keep pace with later inserts.
  EXPECT_FALSE(table.FindRow("vltrcClass", "prA"));  // builds the lookup cursor on the empty table
  FillSample(table);
  InsertRow(table, "vltrcClass", "it's", "quoted");
  std::string longId(41, 'L');
  InsertRow(table, "vltrcClass", longId, "long");  // stored as its first 40 bytes

  int before = scrolls.count;
  EXPECT_TRUE(table.FindRow("vltrcInsp", "prA"));
  EXPECT_EQ(scrolls.count, before + 1);
  EXPECT_EQ(table.FieldText("Original"), "Ay too");
  EXPECT_TRUE(table.FindRow("vltrcClass", "it's"));
  EXPECT_EQ(table.FieldText("Original"), "quoted");
  // The row holds 40 of the 41 bytes, so comparing the whole key as given would miss it. The key
  // searched for has to be cut in the same way as the stored one.
  EXPECT_TRUE(table.FindRow("vltrcClass", longId));  // the over-long key is found again
  EXPECT_EQ(table.FieldText("Original"), "long");

  before = scrolls.count;
  int row = table.RowNumber();
  EXPECT_FALSE(table.FindRow("vltrcclass", "pra"));  // letter case counts
  EXPECT_FALSE(table.FindRow("vltrcClass", "pr"));   // no partial match
  // A lookup that finds nothing leaves the current row where it was and raises no scroll, so a
  // caller can go on with the row it had.
  EXPECT_EQ(scrolls.count, before);
  EXPECT_EQ(table.RowNumber(), row);

  // A changed key is found under its new value only, a deleted row not at all.
  ASSERT_TRUE(table.FindRow("vltrcClass", "prC"));
  table.BeginEdit();
  table.SetFieldText("ResID", "prD");
  table.PostRow();
  EXPECT_FALSE(table.FindRow("vltrcClass", "prC"));
  EXPECT_TRUE(table.FindRow("vltrcClass", "prD"));
  table.DeleteRow();
  EXPECT_FALSE(table.FindRow("vltrcClass", "prD"));
}

TEST(ResourceTableTest, FindRowPostsFirstAndLooksOnlyInTheView) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  ASSERT_TRUE(table.FindRow("vltrcInsp", "prB"));
  table.BeginEdit();
  table.SetFieldText("Translated", "posted by the lookup");
  // The lookup moves to another row, so the pending edit has to be stored first or it would be
  // lost. Finding prB again shows that the text was posted and not dropped.
  EXPECT_TRUE(table.FindRow("vltrcClass", "prA"));
  EXPECT_EQ(table.State(), RowState::Browse);
  ASSERT_TRUE(table.FindRow("vltrcInsp", "prB"));
  EXPECT_EQ(table.FieldText("Translated"), "posted by the lookup");

  table.SetFilter("ResFile='vltrcClass'");
  table.SetFiltered(true);
  // The row is still stored, but the filter hides it. A caller who takes false to mean that the
  // key is absent from the table must first make sure no filter is on.
  EXPECT_FALSE(table.FindRow("vltrcInsp", "prB"));
  EXPECT_TRUE(table.FindRow("vltrcClass", "prC"));
}

TEST(ResourceTableTest, FindRowNeverRaises) {
  ScratchFolder folder;
  TResourceTable table;
  EXPECT_FALSE(table.FindRow("a", "b"));  // closed
  std::string noIds = folder.Write("noid.xml",
                                   "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                                   "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
                                   "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
                                   "<s:AttributeType name='ResFile'/></s:ElementType></s:Schema>"
                                   "<rs:data><z:row ResFile='a'/></rs:data></xml>");
  // The schema in this file declares ResFile alone, so the table opens but has no second key
  // field. The lookup answers false here, where naming the missing field directly would raise.
  table.OpenFromFile(noIds);
  EXPECT_FALSE(table.FindRow("a", "b"));  // no ResID field to search
}

// ---- Cuts, names and texts ------------------------------------------------------------

struct CutCase {
  // The code page in force while the text is assigned, which decides where one character ends and
  // the next begins.
  const char* codePage;
  const char* field;
  std::string text;
  // Length of the leading part that must remain. It falls short of the field width when the last
  // character would straddle the limit.
  std::size_t expectedBytes;
};

TEST(ResourceTableTest, AssignmentsAreCutAtTheWidthWithoutSplittingCharacters) {
  const std::string han = "\xE6\xB1\x89";  // one CJK character in UTF-8
  // Both bytes of this character have the same value, so neither shows by itself whether it begins
  // or ends a character. The cut has to count characters from the start of the text.
  const std::string gbk = "\xBA\xBA";      // the same in CP936
  auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // ResFile and ResID hold 40 bytes, Original and Translated 250. With 3-byte characters, 83 of
  // them fill 249 bytes, and ab plus 13 would need 41, so 12 stay and give 38. With 2-byte
  // characters, 125 fill the 250 exactly, but a leading a shifts them by one: 1 + 124 * 2 = 249,
  // and in the 40-byte field 1 + 19 * 2 = 39.
  const CutCase cases[] = {
      {"UTF-8", "Original", std::string(300, 'x'), 250},
      {"UTF-8", "ResID", std::string(41, 'i'), 40},
      {"UTF-8", "ResFile", std::string(40, 'f'), 40},
      {"UTF-8", "Translated", times(han, 84), 249},  // 252 bytes: the 84th character does not fit
      {"UTF-8", "ResID", "ab" + times(han, 13), 38},
      {"CP936", "Translated", times(gbk, 126), 250},
      {"CP936", "Translated", "a" + times(gbk, 125), 249},
      {"CP936", "ResID", "a" + times(gbk, 20), 39},
      {"CP1252", "Original", std::string(251, '\xE9'), 250},
      {"UTF-8", "Original", std::string("before\0after", 12), 6},  // cut at the first NUL
  };
  for (const CutCase& c : cases) {
    // Declared before the table, so the code page stays in force until the table has been
    // destroyed.
    text::ScopedCodePage codePage(c.codePage);
    TResourceTable table;
    table.CreateEmpty();
    table.BeginInsert();
    table.SetFieldText(c.field, c.text);
    // The text is already cut in the pending row. The same check after the post shows that storing
    // it takes nothing more away.
    EXPECT_EQ(table.FieldText(c.field), c.text.substr(0, c.expectedBytes)) << c.codePage << " " << c.field;
    table.PostRow();
    EXPECT_EQ(table.FieldText(c.field), c.text.substr(0, c.expectedBytes)) << c.codePage << " " << c.field;
  }
}

TEST(ResourceTableTest, ValidTextComesBackUnchangedInEveryCodePage) {
  struct Case {
    const char* codePage;
    std::string text;
  } cases[] = {
      {"UTF-8", "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 caf\xC3\xA9"},
      {"CP1252", "caf\xE9 \x80 \x9F"},
      {"CP936", "\xC4\xE3\xBA\xC3 abc"},
      {"CP1251", "\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    text::ScopedCodePage codePage(c.codePage);
    TResourceTable table;
    table.CreateEmpty();
    InsertRow(table, "f", "id", c.text, c.text);
    // The text goes out to the file and back in under the same code page, so a byte lost in either
    // direction shows up in the comparison.
    table.SaveToXml(folder.Path("cp.xml"));
    table.Close();
    table.OpenFromFile(folder.Path("cp.xml"));
    EXPECT_EQ(table.FieldText("Original"), c.text) << c.codePage;
    // The lookup must also work on rows that came from a file and not from an insert.
    EXPECT_TRUE(table.FindRow("f", "id")) << c.codePage;
  }
}

TEST(ResourceTableTest, FieldNamesMatchInAnyLetterCase) {
  TResourceTable table;
  table.CreateEmpty();
  table.BeginInsert();
  table.SetFieldText("resid", "x");
  table.SetFieldText("RESFILE", "f");
  table.PostRow();
  EXPECT_EQ(table.FieldText("ResId"), "x");
  EXPECT_EQ(table.FieldText("resFile"), "f");
  // Field numbers start at 0 and follow the order ResFile, ResID, Original, Translated. The view
  // calls in other tests use the same numbers, such as 3 for the translation.
  EXPECT_EQ(table.FieldIndex("TRANSLATED"), 3u);
  // The name comes back in the table's own spelling, whatever case was used to assign the field.
  EXPECT_EQ(table.FieldName(1), "ResID");
  EXPECT_EQ(RefusalOf([&] { table.FieldText("Nope"); }), "Field 'Nope' not found");
  EXPECT_EQ(RefusalOf([&] { table.FieldIsNull("Nope"); }), "Field 'Nope' not found");
  table.BeginEdit();
  EXPECT_EQ(RefusalOf([&] { table.SetFieldText("Nope", "x"); }), "Field 'Nope' not found");
}

// ---- Row states and refusals ----------------------------------------------------------

TEST(ResourceTableTest, RefusesWithTheTableTexts) {
  TResourceTable table;
  const std::string closed = "Cannot perform this operation on a closed dataset";
  EXPECT_EQ(RefusalOf([&] { table.MoveToFirst(); }), closed);
  EXPECT_EQ(RefusalOf([&] { table.FieldText("ResID"); }), closed);
  EXPECT_EQ(RefusalOf([&] { table.SaveToXml("x.xml"); }), closed);
  // Unlike the calls above, these two answer on a closed table instead of raising.
  EXPECT_EQ(table.RowNumber(), -1);
  EXPECT_EQ(table.RowCount(), 0);

  table.CreateEmpty();
  EXPECT_EQ(RefusalOf([&] { table.CreateEmpty(); }), "Cannot perform this operation on an open dataset");
  EXPECT_EQ(RefusalOf([&] { table.SetFieldText("ResID", "x"); }), "Dataset not in edit or insert mode");
  EXPECT_EQ(RefusalOf([&] { table.PostRow(); }), "Dataset not in edit or insert mode");
  // The table is open and in browse state here, so the refusal comes from having no row to delete.
  EXPECT_EQ(RefusalOf([&] { table.DeleteRow(); }), "Cannot perform this operation on an empty dataset");

  InsertRow(table, "f", "a");
  // Set after the insert, since a read-only table refuses the insert as well.
  table.SetReadOnly(true);
  const std::string readOnly = "Cannot modify a read-only dataset";
  EXPECT_EQ(RefusalOf([&] { table.BeginEdit(); }), readOnly);
  EXPECT_EQ(RefusalOf([&] { table.BeginInsert(); }), readOnly);
  EXPECT_EQ(RefusalOf([&] { table.DeleteRow(); }), readOnly);
  EXPECT_EQ(table.RowCount(), 1);
}

TEST(ResourceTableTest, InsertStartsBlankAndCountsFromItsPost) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  table.MoveToPosition(2);
  ScrollLog scrolls(table);
  table.BeginInsert();
  // The new row has no place in the view until it is posted, hence the single scroll with row
  // number -1 and the unchanged count.
  EXPECT_EQ(scrolls.rowNumbers, std::vector<int>{-1});
  EXPECT_EQ(table.RowCount(), 4);
  table.SetFieldText("ResFile", "vltrcClass");
  table.SetFieldText("ResID", "prB");
  table.SetFieldText("Original", "Bee");
  EXPECT_TRUE(table.FieldIsNull("Translated"));
  table.PostRow();
  EXPECT_EQ(table.RowCount(), 5);
  // The key vltrcClass prB falls between prA and prC of that file, so the row becomes number 2
  // although the insert began at row 3.
  EXPECT_EQ(table.RowNumber(), 2);  // in its place by key
  EXPECT_EQ(table.FieldText("Translated"), "");
  // Translated was not assigned during the insert, so it is stored as null and not as an empty
  // text.
  EXPECT_TRUE(table.FieldIsNull("Translated"));
  EXPECT_EQ(scrolls.count, 1);  // the post raised nothing

  // A dropped insert returns to the row that was current.
  table.MoveToPosition(3);
  std::string id = table.FieldText("ResID");
  int before = scrolls.count;
  table.BeginInsert();
  table.SetFieldText("ResID", "dropped");
  table.CancelRow();
  // One scroll comes from starting the insert and one from going back to the earlier row.
  EXPECT_EQ(scrolls.count, before + 2);
  EXPECT_EQ(table.FieldText("ResID"), id);
  EXPECT_EQ(table.RowCount(), 5);

  // A blank insert is cancelled, not posted, by the next move.
  table.BeginInsert();
  table.MoveToFirst();
  EXPECT_EQ(table.RowCount(), 5);
  // An explicit post stores even a blank row.
  table.BeginInsert();
  table.PostRow();
  EXPECT_EQ(table.RowCount(), 6);
}

TEST(ResourceTableTest, EditsAreVisibleUntilPostedOrCancelled) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  table.MoveToFirst();
  table.BeginEdit();
  table.BeginEdit();  // nothing in edit state
  table.SetFieldText("Translated", "pending");
  EXPECT_EQ(table.FieldText("Translated"), "pending");
  // The view shows the pending text as well, so a grid displays what is being typed before it is
  // posted.
  EXPECT_EQ(table.ViewFieldText(0, 3), "pending");
  table.CancelRow();
  EXPECT_EQ(table.FieldText("Translated"), "");
  EXPECT_TRUE(table.FieldIsNull("Translated"));
  table.CancelRow();  // nothing in browse state

  // On an empty view BeginEdit inserts.
  table.SetFilter("ResFile='none'");
  table.SetFiltered(true);
  // There is no row to edit under this filter, so a caller who meant to edit ends up in insert
  // state and should check State when that matters.
  table.BeginEdit();
  EXPECT_EQ(table.State(), RowState::Insert);
}

TEST(ResourceTableTest, DeleteMakesTheNextRowCurrentOrThePriorAtTheEnd) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  ScrollLog scrolls(table);
  table.MoveToPosition(1);
  table.DeleteRow();
  EXPECT_EQ(table.RowCount(), 3);
  // The deleted row was number 2, and the row after it moves up and takes that number.
  EXPECT_EQ(table.RowNumber(), 2);
  EXPECT_EQ(table.FieldText("ResID"), "prA");  // vltrcInsp prA followed the deleted vltrcClass prC
  table.MoveToLast();
  int before = scrolls.count;
  // The last of three rows goes, so row 2 becomes current, with a single scroll. The two deletes
  // that follow empty the table.
  table.DeleteRow();
  EXPECT_EQ(scrolls.count, before + 1);
  EXPECT_EQ(table.RowNumber(), 2);
  table.DeleteRow();
  table.DeleteRow();
  EXPECT_TRUE(table.AtEnd());
  EXPECT_EQ(table.RowNumber(), -1);
  // In insert state DeleteRow cancels the insert.
  table.BeginInsert();
  table.SetFieldText("ResID", "x");
  table.DeleteRow();
  EXPECT_EQ(table.State(), RowState::Browse);
  EXPECT_EQ(table.RowCount(), 0);
}

// ---- Views ----------------------------------------------------------------------------

TEST(ResourceTableTest, SuspendedViewsHearNothingUntilTheLastResume) {
  TResourceTable table;
  table.CreateEmpty();
  RecordingObserver views;
  table.AddObserver(&views);
  ScrollLog scrolls(table);
  table.SuspendViews();
  table.SuspendViews();
  FillSample(table);
  table.MoveToFirst();
  table.ResumeViews();
  // Suspensions are counted, so one resume after two suspends still leaves the views silent.
  EXPECT_TRUE(table.ViewsSuspended());
  table.MoveToNext();
  EXPECT_TRUE(views.events.empty());
  EXPECT_EQ(scrolls.count, 6);  // AfterScroll is raised while suspended: 4 inserts and 2 moves
  table.ResumeViews();
  // The four inserts and the moves made meanwhile reach the views as one reset, not as separate
  // events.
  EXPECT_EQ(views.events, Strings{"reset"});
  table.ResumeViews();  // never below zero, and no second redisplay
  EXPECT_EQ(views.events, Strings{"reset"});
  // The surplus resume above must not leave a debt. If the count had gone to -1, this suspend
  // would only bring it back to 0 and the views would not be suspended.
  table.SuspendViews();
  EXPECT_TRUE(table.ViewsSuspended());
}

TEST(ResourceTableTest, ViewsAreToldWhatChangedWhere) {
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);  // vltrcClass prA, vltrcClass prC, vltrcInsp prA, vltrcInsp prB
  RecordingObserver views;
  table.AddObserver(&views);
  table.MoveToPosition(2);
  table.BeginEdit();
  table.SetFieldText("Translated", "x");
  table.PostRow();
  // The move and BeginEdit each report the current row, the assignment reports the row at position
  // 2 as changed, and the post reports the change once more, followed by the current row.
  EXPECT_EQ(views.events, (Strings{"current", "current", "changed 2", "changed 2", "current"}));
  views.events.clear();
  table.BeginEdit();
  table.SetFieldText("ResID", "prZ");  // an order field: the row moves
  table.PostRow();
  // The new id sorts prZ behind prB. The insert position is counted with the row already taken
  // out: prB slides to 2 and the row goes in at 3. A view has to apply the two events in this
  // order.
  EXPECT_EQ(views.events, (Strings{"current", "changed 2", "removed 2", "inserted 3", "current"}));
  views.events.clear();
  InsertRow(table, "a", "first");
  // Assignments to a row still being inserted raise no change event, because it has no position a
  // view could redraw.
  EXPECT_EQ(views.events, (Strings{"current", "inserted 0", "current"}));
  views.events.clear();
  table.DeleteRow();
  EXPECT_EQ(views.events, (Strings{"removed 0", "current"}));
  EXPECT_EQ(table.ViewFieldText(0, 1), "prA");
  EXPECT_FALSE(table.ViewFieldIsNull(3, 3));
  // Four rows are left at positions 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(table.ViewFieldText(4, 0), platform::EDatabaseError);
  table.RemoveObserver(&views);
  views.events.clear();
  table.MoveToFirst();
  EXPECT_TRUE(views.events.empty());
}

// A view reads the table from inside every notification, as a grid model does.
TEST(ResourceTableTest, ViewsMayReadTheTableWhileTheyAreTold) {
  struct ReadingObserver : RecordingObserver {
    explicit ReadingObserver(TResourceTable& t) : table(t) {}
    void Read() {
      // Empty while a row is being inserted, so the position has to be tested before it is used.
      const std::optional<std::size_t> at = table.CurrentPosition();
      // The current row's id, without its position, names the same row (none while inserting).
      EXPECT_EQ(table.CurrentRowId(), at ? std::optional<RowId>(table.ViewRowId(*at)) : std::nullopt);
      if (at) seen += table.ViewFieldText(*at, 1);
      seen += std::to_string(table.RowNumber()) + "/" + std::to_string(table.RowCount()) + " ";
    }
    void ViewReset() override { Read(); }
    void RowChanged(std::size_t) override { Read(); }
    void RowInserted(std::size_t) override { Read(); }
    void RowRemoved(std::size_t) override { Read(); }
    void CurrentRowChanged() override { Read(); }
    TResourceTable& table;
    std::string seen;
  };
  TResourceTable table;
  table.CreateEmpty();
  ReadingObserver views(table);
  table.AddObserver(&views);
  FillSample(table);
  ASSERT_TRUE(table.FindRow("vltrcInsp", "prB"));
  // The current row is prB of vltrcInsp, which the filter removes. The first row of vltrcClass
  // takes over, and a view reading at that moment sees id prA, row 1 of 2, which is the text
  // searched for at the end.
  table.SetFilter("ResFile='vltrcClass'");  // the current row leaves the view
  table.SetFiltered(true);
  EXPECT_EQ(table.FieldText("ResID"), "prA");
  table.SetIndexFieldNames("Translated;ResFile;ResId");
  table.DeleteRow();
  table.SetFiltered(false);
  table.BeginEdit();
  table.SetFieldText("ResID", "zz");
  table.PostRow();
  table.Close();
  EXPECT_NE(views.seen.find("prA1/2"), std::string::npos) << views.seen;
}

// ---- The table file -------------------------------------------------------------------

TEST(ResourceTableTest, SaveAndOpenGiveBackFieldsWidthsAndRows) {
  ScratchFolder folder;
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  // In an XML attribute a plain tab or line break is read back as a space, and & and quotes have a
  // meaning of their own. This text survives only if the save escapes all of them. The empty
  // Original also checks that an empty text does not return as null.
  InsertRow(table, "vltrcClass", "prE", "", "tab\tand\r\nbreak & 'quote'");
  table.SetFilter("ResFile='vltrcInsp'");
  table.SetFiltered(true);  // a save writes every row all the same
  table.MoveToFirst();
  table.BeginEdit();
  table.SetFieldText("Original", "edited");  // posted by the save
  table.SaveToXml(folder.Path("table.xml"));
  EXPECT_EQ(table.State(), RowState::Browse);
  // The save posts the edit but leaves the filter and the current row alone, so the row is still
  // the first of vltrcInsp in the view.
  EXPECT_EQ(table.RowNumber(), 1);

  TResourceTable reopened;
  reopened.OpenFromFile(folder.Path("table.xml"));
  ASSERT_EQ(reopened.FieldCount(), 4u);
  const char* names[] = {"ResFile", "ResID", "Original", "Translated"};
  const std::size_t widths[] = {40, 40, 250, 250};
  for (std::size_t f = 0; f < 4; ++f) {
    EXPECT_EQ(reopened.FieldName(f), names[f]);
    EXPECT_EQ(reopened.FieldWidth(f), widths[f]);
  }
  EXPECT_EQ(reopened.RowCount(), 5);
  Strings rows;
  for (reopened.MoveToFirst(); !reopened.AtEnd(); reopened.MoveToNext()) {
    std::string row;
    // A null is written as a dash and a value in brackets, so an empty text appears as [] and
    // cannot pass for a null.
    for (const char* name : names) row += (reopened.FieldIsNull(name) ? "-" : "[" + reopened.FieldText(name) + "]");
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (Strings{"[vltrcClass][prA][Ay]-", "[vltrcClass][prC][Cee][Zeh]",
                           "[vltrcClass][prE][][tab\tand\r\nbreak & 'quote']", "[vltrcInsp][prA][edited][]",
                           "[vltrcInsp][prB][Bee][Biene]"}));
}

TEST(ResourceTableTest, AFileThatCannotBeOpenedLeavesTheTableClosed) {
  ScratchFolder folder;
  TResourceTable table;
  table.CreateEmpty();
  InsertRow(table, "f", "a");
  std::string bad = folder.Write("bad.xml", "<Resources/>");
  // The table was open with a row in it. A failed open does not bring that content back, so the
  // caller is left with a closed table.
  EXPECT_THROW(table.OpenFromFile(bad), platform::EOleException);
  EXPECT_FALSE(table.IsOpen());
  EXPECT_THROW(table.OpenFromFile(folder.Path("missing.xml")), platform::EFOpenError);
  EXPECT_FALSE(table.IsOpen());
  table.CreateEmpty();  // and can be created afresh
  EXPECT_EQ(table.RowCount(), 0);
}

TEST(ResourceTableTest, AFileWithoutAFieldOpensAndNamingItFails) {
  ScratchFolder folder;
  std::string file =
      ResourceTableFile({"<z:row ResFile='f' ResID='b' Original='o'/>", "<z:row ResFile='f' ResID='a' Original='p'/>"});
  std::size_t at = file.find("\t\t<s:AttributeType name='Translated'");
  // The closing tag is 18 characters long, so adding 20 removes it along with the two bytes that
  // follow. The field disappears from the schema and the rest of the file stays as it was.
  file.erase(at, file.find("</s:AttributeType>", at) + 20 - at);
  TResourceTable table;
  table.OpenFromFile(folder.Write("three.xml", file));
  EXPECT_EQ(table.FieldCount(), 3u);
  // The rows stand in the file as b, a and come out sorted, since the default order needs only the
  // two key fields that remain.
  EXPECT_EQ(WalkIds(table), (Strings{"a", "b"}));
  EXPECT_TRUE(table.FindRow("f", "b"));
  EXPECT_EQ(RefusalOf([&] { table.FieldText("Translated"); }), "Field 'Translated' not found");
  EXPECT_EQ(RefusalOf([&] { table.SetIndexFieldNames("Translated;ResFile;ResId"); }), "Field 'Translated' not found");
  table.SetFilter(" [Translated] IS NULL");  // stored only: Filtered is off
  EXPECT_THROW(table.SetFiltered(true), platform::EOleException);
}

TEST(ResourceTableTest, ASaveThatFailsRaisesTheFileError) {
  ScratchFolder folder;
  TResourceTable table;
  table.CreateEmpty();
  InsertRow(table, "f", "a");
  EXPECT_THROW(table.SaveToXml(folder.Path("no/such/folder/table.xml")), platform::EFCreateError);
}

// ---- A field made null again --------------------------------------------------------

// Records what the table reports of posted edits.
struct EditLog : TableChangeRecorder {
  std::vector<std::pair<RowImage, RowImage>> edits;
  // Keeps both images of an edit. A post that changes nothing must not arrive here, which is what
  // the tests count.
  void RowEdited(RowImage before, RowImage after) override { edits.emplace_back(std::move(before), std::move(after)); }
  void RowAdded(const RowImage&) override {}
  void RowDeleted(const RowImage&, std::size_t) override {}
};

TEST(ResourceTableTest, SetFieldNullGivesANullThatAnAssignmentCannot) {
  struct Case {
    const char* id;      // the row, in the sample
    bool thenAssign;     // an assignment after the null wins
    std::optional<std::string> posted;
    bool reported;       // the post changed the row
  };
  const Case cases[] = {
      {"prB", false, std::nullopt, true},  // text to null
      {"prA", false, std::nullopt, false},  // null stays null: nothing changes
      {"prB", true, "again", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TResourceTable table;
    table.CreateEmpty();
    FillSample(table);
    EditLog log;
    table.SetChangeRecorder(&log);
    // The third character of the id picks the file: prB is taken from vltrcInsp, where the
    // translation is Biene, and prA from vltrcClass, where it is null.
    ASSERT_TRUE(table.FindRow(c.id[2] == 'B' ? "vltrcInsp" : "vltrcClass", c.id));
    table.BeginEdit();
    table.SetFieldNull("Translated");
    EXPECT_TRUE(table.FieldIsNull("Translated"));  // the pending edit shows it
    EXPECT_FALSE(table.ViewFieldValue(*table.CurrentPosition(), 3).has_value());
    if (c.thenAssign) table.SetFieldText("Translated", "again");
    table.PostRow();
    EXPECT_EQ(table.FieldIsNull("Translated"), !c.posted.has_value());
    if (c.posted) {
      EXPECT_EQ(table.FieldText("Translated"), *c.posted);
    }
    // Posting a null over a null leaves the row as it was, so the recorder hears nothing. Both
    // other cases differ from the stored Biene and are reported once.
    EXPECT_EQ(log.edits.size(), c.reported ? 1u : 0u);
    EXPECT_EQ(table.RowCount(), 4);  // the row stays itself
    // The log is declared after the table and therefore destroyed before it. Detaching it keeps
    // the table from holding a pointer to a recorder that is gone.
    table.SetChangeRecorder(nullptr);
  }
  TResourceTable table;
  table.CreateEmpty();
  FillSample(table);
  EXPECT_EQ(RefusalOf([&] { table.SetFieldNull("Translated"); }), "Dataset not in edit or insert mode");
  table.BeginInsert();
  table.SetFieldText("ResFile", "vltrcDesgn");
  table.SetFieldText("ResID", "dsA");
  table.SetFieldText("Original", "x");
  // In an insert too the last call wins: the null replaces the text assigned just before it.
  table.SetFieldNull("Original");
  table.PostRow();
  ASSERT_TRUE(table.FindRow("vltrcDesgn", "dsA"));
  EXPECT_TRUE(table.FieldIsNull("Original"));
}

}  // namespace
}  // namespace editor
