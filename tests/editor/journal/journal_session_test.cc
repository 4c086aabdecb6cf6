// The undo history and the journal over a real working table: runs that stop without
// closing, and the runs after them.
#include "editor/journal/journal_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../table/table_test_support.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"

namespace editor::journal {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Every row of a table as "file|id|original|translated", null as "-", in key order.
std::vector<std::string> Rows(TResourceTable& table) {
  std::vector<std::string> rows;
  table.SetFiltered(false);
  table.SetIndexFieldNames("ResFile;ResId");
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
    std::string row;
    for (const char* field : {"ResFile", "ResID", "Original", "Translated"}) {
      row += (table.FieldIsNull(field) ? "-" : table.FieldText(field)) + "|";
    }
    rows.push_back(row);
  }
  return rows;
}

void Edit(TResourceTable& table, const char* id, const char* translated) {
  ASSERT_TRUE(table.FindRow("vltrcClass", id));
  table.BeginEdit();
  table.SetFieldText("Translated", translated);
  table.PostRow();
}

void CopyIntoBlanks(TResourceTable& table, JournalSession& session) {
  auto bulk = session.Bulk(StepKind::CopyIntoBlanks);
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
    if (!table.FieldText("Translated").empty()) continue;
    table.BeginEdit();
    table.SetFieldText("Translated", table.FieldText("Original"));
    table.PostRow();
  }
}

class JournalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TResourceTable table;
    table.CreateEmpty();
    for (int i = 0; i < 6; ++i) {
      table.BeginInsert();
      table.SetFieldText("ResFile", "vltrcClass");
      table.SetFieldText("ResID", "id" + std::to_string(i));
      table.SetFieldText("Original", "original " + std::to_string(i));
      if (i % 2 == 0) table.SetFieldText("Translated", "translated " + std::to_string(i));  // odd ones stay null
      table.PostRow();
    }
    table.SaveToXml(TablePath());
  }
  std::string TablePath() const { return folder_.Path("Parlivo.XML"); }
  std::string JournalPath() const { return folder_.Path("Parlivo.XML.journal"); }

  // One run of the editor over the table file, up to where it stops.
  struct Run {
    explicit Run(const std::string& tablePath) {
      table.OpenFromFile(tablePath);
      session = std::make_unique<JournalSession>(table, tablePath);
      note = session->Recover();
    }
    TResourceTable table;
    std::unique_ptr<JournalSession> session;
    std::string note;
  };

  // Edits, a deletion, a copy into the blanks, an undo and a redo; the rows after each.
  std::vector<std::vector<std::string>> Work(Run& run) {
    std::vector<std::vector<std::string>> states;
    Edit(run.table, "id0", "first edit");
    states.push_back(Rows(run.table));
    ASSERT_TRUE_OR(run.table.FindRow("vltrcClass", "id2"));
    run.table.DeleteRow();
    states.push_back(Rows(run.table));
    CopyIntoBlanks(run.table, *run.session);
    states.push_back(Rows(run.table));
    Edit(run.table, "id4", "last edit");
    run.session->Undo({});
    states.push_back(Rows(run.table));
    run.session->Redo({});
    states.push_back(Rows(run.table));
    return states;
  }
  static bool ASSERT_TRUE_OR(bool found) {
    EXPECT_TRUE(found);
    return found;
  }

  ScratchFolder folder_;
};

TEST_F(JournalSessionTest, ARunThatStopsWithoutClosingIsRecoveredChangeForChange) {
  std::vector<std::vector<std::string>> states;
  {
    Run run(TablePath());
    EXPECT_EQ(run.note, "");
    states = Work(run);
  }  // no close: the table file is as it was
  Run next(TablePath());
  EXPECT_EQ(next.note, "Recovered 6 changes of a run that did not close");
  EXPECT_EQ(Rows(next.table), states.back());
  // The history came back too: the undo of the last edit, then of the copy.
  next.session->Undo({});
  EXPECT_EQ(Rows(next.table), states[3]);
  EXPECT_EQ(next.session->Undo({}), "Undone: copy of originals into 3 blanks");
  EXPECT_EQ(Rows(next.table), states[1]);
  EXPECT_NE(Rows(next.table)[1].find("|-|"), std::string::npos);  // null again, not an empty text
}

TEST_F(JournalSessionTest, TheRunAfterARecoveryGoesOnInTheSameJournal) {
  {
    Run run(TablePath());
    Work(run);
  }
  std::vector<std::string> expected;
  {
    Run second(TablePath());
    Edit(second.table, "id5", "after the recovery");
    expected = Rows(second.table);
  }
  Run third(TablePath());
  EXPECT_EQ(third.note, "Recovered 7 changes of a run that did not close");
  EXPECT_EQ(Rows(third.table), expected);
}

TEST_F(JournalSessionTest, AJournalCutAtEveryByteOfItsLastRecordGivesTheTableBeforeIt) {
  std::vector<std::string> beforeLast, last;
  std::uintmax_t sizeBeforeLast = 0;
  {
    Run run(TablePath());
    Edit(run.table, "id0", "kept");
    beforeLast = Rows(run.table);
    sizeBeforeLast = fs::file_size(JournalPath());
    Edit(run.table, "id1", "cut away");
    last = Rows(run.table);
  }
  const std::string journal = folder_.Read("Parlivo.XML.journal");
  for (std::size_t length = sizeBeforeLast; length <= journal.size(); ++length) {
    folder_.Write("Parlivo.XML.journal", journal.substr(0, length));
    Run next(TablePath());
    const bool whole = length == journal.size();
    EXPECT_EQ(Rows(next.table), whole ? last : beforeLast) << length;
    EXPECT_EQ(next.note.find("incomplete") != std::string::npos, !whole && length != sizeBeforeLast) << length;
  }
}

TEST_F(JournalSessionTest, ADamagedRecordEndsTheReplayAndTheJournalIsKept) {
  std::vector<std::string> afterFirst;
  std::uintmax_t firstEnd = 0;
  {
    Run run(TablePath());
    Edit(run.table, "id0", "one");
    afterFirst = Rows(run.table);
    firstEnd = fs::file_size(JournalPath());
    Edit(run.table, "id1", "two");
    Edit(run.table, "id3", "three");
  }
  std::string journal = folder_.Read("Parlivo.XML.journal");
  journal[firstEnd + 12] ^= 0x20;  // inside the second record's body
  folder_.Write("Parlivo.XML.journal", journal);
  {
    Run next(TablePath());
    EXPECT_EQ(Rows(next.table), afterFirst);
    EXPECT_NE(next.note.find("Recovered 1 change of a run"), std::string::npos) << next.note;
    EXPECT_NE(next.note.find("damaged after them (at byte " + std::to_string(firstEnd) + ")"), std::string::npos)
        << next.note;
    EXPECT_EQ(folder_.Read("Parlivo.XML.journal.damaged"), journal);  // nothing is thrown away
    Edit(next.table, "id5", "later");
  }
  Run third(TablePath());
  EXPECT_EQ(third.note, "Recovered 2 changes of a run that did not close");
}

TEST_F(JournalSessionTest, AJournalBesideATableFileAnotherProgramReplacedIsNotReplayed) {
  {
    Run run(TablePath());
    Edit(run.table, "id0", "made on the old file");
  }
  const std::string journal = folder_.Read("Parlivo.XML.journal");
  std::vector<std::string> replaced;
  {
    TResourceTable other;
    other.OpenFromFile(TablePath());
    ASSERT_TRUE(other.FindRow("vltrcClass", "id0"));
    other.DeleteRow();
    other.SaveToXml(TablePath());
    replaced = Rows(other);
  }
  Run next(TablePath());
  EXPECT_EQ(Rows(next.table), replaced);
  EXPECT_NE(next.note.find("another version of the table file"), std::string::npos) << next.note;
  EXPECT_FALSE(fs::exists(JournalPath()));
  EXPECT_EQ(folder_.Read("Parlivo.XML.journal.unmatched"), journal);
}

TEST_F(JournalSessionTest, ACopyOfTheSameTableFileStillTakesItsJournal) {
  {
    Run run(TablePath());
    Edit(run.table, "id0", "edited");
  }
  const std::string bytes = folder_.Read("Parlivo.XML");
  fs::remove(TablePath());
  folder_.Write("Parlivo.XML", bytes);  // a new file (a restore, a copy) with the same content
  Run next(TablePath());
  EXPECT_EQ(next.note, "Recovered 1 change of a run that did not close");
}

TEST_F(JournalSessionTest, ANormalCloseRemovesTheJournalAndARunWithoutChangesWritesNone) {
  {
    Run run(TablePath());
    run.table.FindRow("vltrcClass", "id1");  // moves, no change
    EXPECT_FALSE(fs::exists(JournalPath()));
    Edit(run.table, "id1", "edited");
    EXPECT_TRUE(fs::exists(JournalPath()));
    run.table.SaveToXml(TablePath());
    run.session->TableSaved();
    EXPECT_FALSE(fs::exists(JournalPath()));
  }
  Run next(TablePath());
  EXPECT_EQ(next.note, "");
  EXPECT_NE(Rows(next.table)[1].find("edited"), std::string::npos);
}

TEST_F(JournalSessionTest, AJournalNameTakenByAFolderLeavesEditingAndUndoWorking) {
  fs::create_directory(JournalPath());
  Run run(TablePath());
  EXPECT_NE(run.note, "");
  EXPECT_NE(run.session->Trouble().find("Parlivo.XML.journal"), std::string::npos) << run.session->Trouble();
  const std::vector<std::string> before = Rows(run.table);
  Edit(run.table, "id0", "edited");
  run.session->Undo({});
  EXPECT_EQ(Rows(run.table), before);
  EXPECT_TRUE(fs::is_directory(JournalPath()));
}

TEST_F(JournalSessionTest, ChangesTheDiskRefusedAreWrittenWhenItTakesThemAgain) {
  std::vector<std::string> expected;
  {
    Run run(TablePath());
    std::string trouble;
    run.session->SetTroubleHandler([&](const std::string& now) { trouble = now; });
    Edit(run.table, "id0", "written");
    // A full disk: the file may grow no further (writes past the limit fail with EFBIG).
    struct rlimit before;
    ::getrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = before;
    full.rlim_cur = fs::file_size(JournalPath()) + 20;
    ::setrlimit(RLIMIT_FSIZE, &full);
    Edit(run.table, "id1", "refused at first");
    Edit(run.table, "id3", "refused too");
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_NE(trouble.find("2 changes are not safe from a crash yet"), std::string::npos) << trouble;
    EXPECT_EQ(run.session->Trouble(), trouble);
    Edit(run.table, "id5", "the disk has room again");
    EXPECT_EQ(trouble, "");
    expected = Rows(run.table);
  }
  Run next(TablePath());
  EXPECT_EQ(next.note, "Recovered 4 changes of a run that did not close");
  EXPECT_EQ(Rows(next.table), expected);
}

TEST_F(JournalSessionTest, TextsJournaledUnderAnotherCodePageComeBackInThisOne) {
  text::SetCodePage("CP1252");
  {
    Run run(TablePath());
    Edit(run.table, "id0", "Caf\xE9");
  }
  text::SetCodePage("UTF-8");
  {
    Run next(TablePath());
    EXPECT_EQ(next.note, "Recovered 1 change of a run that did not close");
    ASSERT_TRUE(next.table.FindRow("vltrcClass", "id0"));
    EXPECT_EQ(next.table.FieldText("Translated"), "Caf\xC3\xA9");
    Edit(next.table, "id1", "more");
  }
  Run third(TablePath());  // the journal was rewritten in this run's code page
  EXPECT_EQ(third.note, "Recovered 2 changes of a run that did not close");
  ASSERT_TRUE(third.table.FindRow("vltrcClass", "id0"));
  EXPECT_EQ(third.table.FieldText("Translated"), "Caf\xC3\xA9");
}

TEST_F(JournalSessionTest, UndoingADeletionInATableWithAKeyTwiceKeepsBothRows) {
  {
    TResourceTable table;
    table.OpenFromFile(TablePath());
    table.BeginInsert();
    table.SetFieldText("ResFile", "vltrcClass");
    table.SetFieldText("ResID", "id1");
    table.SetFieldText("Original", "the same key again");
    table.PostRow();
    table.SaveToXml(TablePath());
  }
  Run run(TablePath());
  std::vector<std::string> before = Rows(run.table);
  ASSERT_TRUE(run.table.FindRow("vltrcClass", "id1"));
  run.table.DeleteRow();
  run.session->Undo({});
  std::vector<std::string> after = Rows(run.table);
  std::sort(before.begin(), before.end());  // rows of one key may trade places
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

TEST_F(JournalSessionTest, AnImportIsReplayedFromTheBytesItRead) {
  const std::string appDir = folder_.Path("");
  fs::create_directory(folder_.Path("German"));
  auto resource = [](const char* text) {
    return std::string("<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n"
                       "  <StrRes Name=\"id1\" Text=\"") +
           text + "\"/>\r\n  <StrRes Name=\"new\" Text=\"added\"/>\r\n</Resources>\r\n";
  };
  for (const char* name : {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"}) {
    folder_.Write(std::string("German/") + name + ".XML", resource("Deutsch"));
  }
  std::vector<std::string> imported;
  {
    Run run(TablePath());
    run.session->Import(appDir, "German", "Translated",
                        [&] { ImportLanguage(run.table, appDir, "German", "Translated"); });
    Edit(run.table, "id0", "after the import");
    imported = Rows(run.table);
  }
  // The files change after the run (a save, another program): the replay still gives
  // what the run had.
  folder_.Write("German/vltrcClass.XML", resource("changed later"));
  fs::remove(folder_.Path("German/vltrcInsp.XML"));
  Run next(TablePath());
  EXPECT_EQ(next.note, "Recovered 2 changes of a run that did not close");
  EXPECT_EQ(Rows(next.table), imported);
  EXPECT_EQ(imported.size(), 6u + 4u + 3u);
  EXPECT_EQ(next.session->RecoveredLanguage("Translated"), "German");
  EXPECT_EQ(next.session->RecoveredLanguage("Original"), std::nullopt);  // "new" in each file, "id1" in the three other files
  // The import is no step: the undo takes back the edit, and then there is nothing.
  next.session->Undo({});
  EXPECT_EQ(next.session->Undo({}), "Nothing to undo");
}

TEST_F(JournalSessionTest, AnImportThatEmptiedItsColumnFirstIsReplayedSo) {
  const std::string appDir = folder_.Path("");
  fs::create_directory(folder_.Path("German"));
  for (const char* name : {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"}) {
    folder_.Write(std::string("German/") + name + ".XML",
                  "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n"
                  "  <StrRes Name=\"id2\" Text=\"Deutsch\"/>\r\n</Resources>\r\n");
  }
  const ImportOptions another{.emptyColumnFirst = true};  // German replaces another language
  std::vector<std::string> imported;
  {
    Run run(TablePath());
    run.session->Import(
        appDir, "German", "Translated",
        [&] {
          ImportReport report;
          ImportLanguage(run.table, appDir, "German", "Translated", another, report);
        },
        another);
    imported = Rows(run.table);
  }
  ASSERT_EQ(imported[0], "vltrcClass|id0|original 0|-|");  // emptied: German lacks id0
  ASSERT_EQ(imported[2], "vltrcClass|id2|original 2|Deutsch|");
  Run next(TablePath());
  EXPECT_EQ(Rows(next.table), imported);
}

TEST_F(JournalSessionTest, AStepWhoseRowIsGoneChangesNothingAndLeavesHistoryAndJournalAsTheyWere) {
  Run run(TablePath());
  Edit(run.table, "id4", "edited");
  run.session->Undo({});
  CopyIntoBlanks(run.table, *run.session);  // id1, id3 and id5; the undone edit is dropped
  Edit(run.table, "id0", "redone later");
  run.session->Undo({});
  // Rows taken away behind the history's back: no change the editor makes does so.
  auto takeAway = [&run](const char* id) {
    TableChangeRecorder* recorder = run.table.ChangeRecorder();
    run.table.SetChangeRecorder(nullptr);
    ASSERT_TRUE(run.table.FindRow("vltrcClass", id));
    run.table.DeleteRow();
    run.table.SetChangeRecorder(recorder);
  };
  takeAway("id3");
  takeAway("id0");
  const std::vector<std::string> before = Rows(run.table);
  const std::uintmax_t journaled = fs::file_size(JournalPath());
  EXPECT_EQ(run.session->Undo({}), "Cannot undo: copy of originals into 3 blanks (1 row is no longer there)");
  EXPECT_EQ(Rows(run.table), before);  // not one blank of the step came back
  EXPECT_EQ(run.session->Redo({}), "Cannot redo: edit of vltrcClass/id0 (1 row is no longer there)");
  EXPECT_EQ(Rows(run.table), before);
  EXPECT_EQ(run.session->History().DoneCount(), 1u);
  EXPECT_EQ(run.session->History().UndoneCount(), 1u);
  EXPECT_EQ(fs::file_size(JournalPath()), journaled);  // nothing a replay would apply
}

TEST_F(JournalSessionTest, AnUndoReachesARowThatAConditionOfTheFilterHides) {
  Run run(TablePath());
  Edit(run.table, "id0", "edited");
  const std::size_t id = run.table.FieldIndex("ResID");
  run.table.SetRowCondition([id](const RowReader& rows, RowId row) { return rows.Get(row, id) != "id0"; });
  // A reveal that lifts the expression only leaves the condition to the undo itself.
  EXPECT_EQ(run.session->Undo([&run] { run.table.SetFilter(""); }), "Undone: edit of vltrcClass/id0");
  EXPECT_FALSE(run.table.Filtered());
  EXPECT_EQ(run.table.FieldText("ResID"), "id0");
  EXPECT_EQ(run.table.FieldText("Translated"), "translated 0");
  EXPECT_EQ(run.session->History().DoneCount(), 0u);
}

constexpr std::size_t kTranslated = 3;

// Records what the step tells it.
struct Extra : ExtraField {
  void Set(std::string_view file, std::string_view id, const Value& value) override {
    set.push_back(std::string(file) + "/" + std::string(id) + "=" + value.value_or("-"));
  }
  std::vector<Change> ColumnEditing(std::size_t field, std::span<const RowId> rows,
                                    std::span<const std::string_view>) override {
    ++told;
    EXPECT_EQ(field, kTranslated);
    std::vector<Change> changes;
    for (std::size_t i = 0; i < rows.size(); i += 2) changes.push_back({i, std::nullopt, "made against " + std::to_string(rows[i])});
    return changes;
  }
  int told = 0;
  std::vector<std::string> set;
};

// A table file of `count` rows, every third one without a translation.
void WriteTable(const std::string& path, int count) {
  TResourceTable table;
  table.CreateEmpty();
  for (int i = 0; i < count; ++i) {
    table.BeginInsert();
    table.SetFieldText("ResFile", i % 2 ? "vltrcClass" : "vltrcInsp");
    table.SetFieldText("ResID", "id" + std::to_string(i));
    table.SetFieldText("Original", "original " + std::to_string(i));
    if (i % 3) table.SetFieldText("Translated", "translated " + std::to_string(i));
    table.PostRow();
  }
  table.SaveToXml(path);
}

// Every row but each fifth gets a text: longer, shorter, empty, or its own again.
void ColumnValues(const TResourceTable& table, std::vector<RowId>& rows, std::vector<std::string>& texts) {
  for (RowId row = 0; row < table.Rows().SlotCount(); ++row) {
    if (row % 5 == 4) continue;
    rows.push_back(row);
    const std::string now(table.Rows().Get(row, kTranslated).value_or(""));
    const char* forms[] = {"", "x", "neu: ", "gleich"};
    const std::string form = forms[row % 4];
    texts.push_back(form == "gleich" ? now : form == "neu: " ? form + now + " und mehr" : form);
  }
}

// One field of many rows set as one step (EditColumn): the history and the journal
// get the step the edits posted one by one in a bulk group give; a run that stops
// after it says it is done replays it; undo and redo take it whole; the extra field
// is told once and its cells go with the step.
TEST_F(JournalSessionTest, AColumnEditIsTheStepTheEditsPostedOneByOneGive) {
  WriteTable(TablePath(), 40);
  Run bulk(TablePath()), single(TablePath());
  std::vector<RowId> rows;
  std::vector<std::string> texts;
  ColumnValues(bulk.table, rows, texts);
  const std::vector<std::string_view> values(texts.begin(), texts.end());
  bulk.session->EditColumn(StepKind::Replacement, kTranslated, rows, values);
  {
    auto group = single.session->Bulk(StepKind::Replacement);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(single.table.MoveToRow(rows[i]));
      single.table.BeginEdit();
      single.table.SetFieldText("Translated", values[i]);
      single.table.PostRow();
    }
  }
  EXPECT_EQ(Rows(bulk.table), Rows(single.table));
  ASSERT_EQ(bulk.session->History().DoneCount(), 1u);
  EXPECT_TRUE(bulk.session->History().LastDone() == single.session->History().LastDone());
}

TEST_F(JournalSessionTest, AColumnEditIsReplayedAfterARunThatStoppedAndUndoneAndRedoneWhole) {
  WriteTable(TablePath(), 6000);  // a step of more than a megabyte: written on the worker
  std::vector<std::string> start, after;
  {
    Run run(TablePath());
    start = Rows(run.table);
    std::vector<RowId> rows;
    std::vector<std::string> texts;
    ColumnValues(run.table, rows, texts);
    for (std::string& text : texts) text += std::string(200, 'y');
    const std::vector<std::string_view> values(texts.begin(), texts.end());
    run.session->EditColumn(StepKind::Replacement, kTranslated, rows, values);
    run.session->WaitForRecords();  // what the window waits for before it says the step is done
    EXPECT_TRUE(run.session->Trouble().empty()) << run.session->Trouble();
    after = Rows(run.table);
    ASSERT_NE(after, start);
  }  // no close: the journal stays
  Run again(TablePath());
  EXPECT_EQ(again.note, "Recovered 1 change of a run that did not close");
  EXPECT_EQ(Rows(again.table), after);
  EXPECT_EQ(again.session->Undo({}).rfind("Undone: replacement in ", 0), 0u);
  EXPECT_EQ(Rows(again.table), start);
  again.session->Redo({});
  EXPECT_EQ(Rows(again.table), after);
}

TEST_F(JournalSessionTest, AColumnEditTellsTheExtraFieldOnceAndItsCellsGoWithTheStep) {
  WriteTable(TablePath(), 8);
  Run run(TablePath());
  Extra extra;
  run.session->SetExtraField(&extra);
  const std::vector<RowId> rows{1, 2, 4};
  const std::vector<std::string_view> values{"eins", "zwei", "vier"};
  auto key = [&](RowId row) {
    return std::string(*run.table.Rows().Get(row, 0)) + "/" + std::string(*run.table.Rows().Get(row, 1));
  };
  run.session->EditColumn(StepKind::Replacement, kTranslated, rows, values);
  EXPECT_EQ(extra.told, 1);
  // Rows 1 and 4 (indexes 0 and 2) carried the extra field: undo gives back its value
  // before, last row first; redo the value after.
  run.session->Undo({});
  EXPECT_EQ(extra.set, (std::vector<std::string>{key(4) + "=-", key(1) + "=-"}));
  extra.set.clear();
  run.session->Redo({});
  EXPECT_EQ(extra.set, (std::vector<std::string>{key(1) + "=made against 1", key(4) + "=made against 4"}));
  run.session->SetExtraField(nullptr);
}

}  // namespace
}  // namespace editor::journal
