// The search-and-replace dialog's logic without the window: the entries it lists
// with their plain texts and the spans to mark, a row edited since the preview
// marked and skipped, and what an application tells the translator.
#include <gtest/gtest.h>

#include "../table/table_test_support.h"
#include "editor/journal/journal_session.h"
#include "editor/replace/replace_session.h"

// GCC 12 at -O2 takes the strings of the brace-made requests below, once inlined, for
// maybe uninitialized (a false report of the optimiser, not of the code).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace editor::replace {
namespace {

using testing::InsertRow;

class ReplaceSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.CreateEmpty();
    InsertRow(table, "f", "open", "&amp;Open file", "Datei &amp;&#246;ffnen");
    InsertRow(table, "f", "two", "File, files", "Datei, Dateien&#13;&#10;Datei");
    InsertRow(table, "g", "only", "Data file", "Nichts");
  }
  // Applies through the table's edit path, without a history.
  ApplyOutcome Apply(std::span<const Change> changes) { return ApplyReplacements(table, changes); }
  ApplyChanges Applier() {
    return [this](std::span<const Change> changes) { return Apply(changes); };
  }

  TResourceTable table;
  ReplaceSession session{table};
};

TEST_F(ReplaceSessionTest, EntriesShowPlainTextsWithWhatChangesMarked) {
  session.MakePreview({{"Datei", false, true}, "Akte", Scope::AllRows});
  EXPECT_EQ(session.Note(), "4 处替换, 2 行");
  ASSERT_EQ(session.EntryCount(), 2u);
  const EntryView open = session.Entry(0);
  EXPECT_TRUE(open.isChange && open.applicable);
  EXPECT_EQ(open.resId, "open");
  EXPECT_EQ(open.before.text, "Datei &\xC3\xB6" "ffnen");
  EXPECT_EQ(open.before.marks, (std::vector<Match>{{0, 5}}));
  EXPECT_EQ(open.after.text, "Akte &\xC3\xB6" "ffnen");
  EXPECT_EQ(open.after.marks, (std::vector<Match>{{0, 4}}));
  const EntryView two = session.Entry(1);
  EXPECT_EQ(two.after.text, "Akte, Akteen\nAkte");
  EXPECT_EQ(two.after.marks, (std::vector<Match>{{0, 4}, {6, 10}, {13, 17}}));
  EXPECT_EQ(session.Entry(2).resId, "");  // out of range: empty
  EXPECT_FALSE(session.RowOf(2));

  // The Original, read-only, after the changes.
  session.MakePreview({{"file", false, false}, "x", Scope::AllRows});
  ASSERT_EQ(session.ChangeCount(), 0u);
  ASSERT_EQ(session.EntryCount(), 3u);
  const EntryView hit = session.Entry(2);
  EXPECT_FALSE(hit.isChange || hit.applicable);
  EXPECT_EQ(hit.before.text, "Data file");
  EXPECT_EQ(hit.before.marks, (std::vector<Match>{{5, 9}}));
  EXPECT_EQ(session.Note(), "0 处替换, 0 行; 原文中找到 3 行 (只读)");
  session.ApplyOne(2, Applier());
  EXPECT_EQ(session.Note(), "原文中的文字不替换");
}

TEST_F(ReplaceSessionTest, ARowEditedSinceThePreviewIsMarkedSkippedAndSaid) {
  session.MakePreview({{"Datei", false, true}, "Akte", Scope::AllRows});
  ASSERT_TRUE(table.FindRow("f", "two"));
  table.BeginEdit();
  table.SetFieldText("Translated", "Datei neu");
  table.PostRow();
  const EntryView edited = session.Entry(1);
  EXPECT_FALSE(edited.applicable);
  EXPECT_EQ(edited.problems, "此行自预览后已更改, 不替换");
  EXPECT_EQ(edited.before.text, "Datei neu");  // as the table holds it now
  session.ApplyAll(Applier());
  EXPECT_EQ(session.Note(), "已替换 1 行; 1 行自预览后已更改, 已跳过");
  ASSERT_TRUE(table.FindRow("f", "two"));
  EXPECT_EQ(table.FieldText("Translated"), "Datei neu");
  // The preview was made again: the edited row is a change once more.
  ASSERT_EQ(session.ChangeCount(), 1u);
  EXPECT_TRUE(session.Entry(0).applicable);
}

TEST_F(ReplaceSessionTest, PatternsThatCannotWorkLeaveNoPreviewAndSayWhy) {
  const struct {
    SearchOptions search;
    const char* replacement;
    const char* note;
  } cases[] = {
      {{"(Datei", true, true}, "x", "无法查找: the regular expression \"(Datei\" is wrong at character 7"},
      {{"(Datei)", true, true}, "$4", "无法查找: the replacement \"$4\" cannot be filled in"},
      {{"", false, true}, "x", "请输入查找内容"},
      {{"nowhere", false, true}, "x", "没有找到"},
  };
  for (const auto& c : cases) {
    session.MakePreview({c.search, c.replacement, Scope::AllRows});
    EXPECT_EQ(session.EntryCount(), 0u) << c.note;
    EXPECT_EQ(session.Note().rfind(c.note, 0), 0u) << session.Note();
    EXPECT_EQ(session.PatternFailed(), std::string(c.note).rfind("无法查找", 0) == 0) << c.note;
    session.ApplyAll(Applier());
    EXPECT_EQ(session.Note(), "没有可替换的内容");
  }
}

// Every entry as the list shows it, one line each.
std::vector<std::string> Entries(const ReplaceSession& session) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < session.EntryCount(); ++i) {
    const EntryView entry = session.Entry(i);
    lines.push_back(entry.resFile + "/" + entry.resId + ": " + entry.before.text + " -> " + entry.after.text + " [" +
                    entry.problems + "]" + (entry.applicable ? "" : " (not applicable)"));
  }
  return lines;
}

TEST(ReplaceSessionAfterTest, ThePreviewAfterAnApplicationIsTheOneMadeAfresh) {
  const struct {
    ReplaceRequest request;
    bool all;          // replace all, else the first entry
    bool editBetween;  // a row edited between the preview and the application
  } cases[] = {
      {{{"$", true, true}, "!", Scope::AllRows}, true, false},  // every new text is found again
      {{{"Datei", false, true}, "Akte", Scope::AllRows}, true, false},
      {{{"Datei", false, true}, "Dateien", Scope::AllRows}, true, false},  // too long for one row's field
      {{{"Datei", false, true}, "Akte", Scope::AllRows}, false, false},
      {{{"e", false, true}, "E", Scope::RowsInView}, true, true},
  };
  for (const bool withHistory : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.request.search.pattern + " -> " + c.request.replacement + (withHistory ? ", history" : ""));
      TResourceTable table;
      table.CreateEmpty();
      InsertRow(table, "f", "open", "&amp;Open file", "Datei &amp;&#246;ffnen");
      InsertRow(table, "f", "two", "File, files", "Datei, Dateien&#13;&#10;Datei");
      InsertRow(table, "g", "only", "Data file", "Nichts");
      InsertRow(table, "g", "long", "Long", std::string(240, 'D') + " Datei");
      testing::ScratchFolder folder;
      journal::JournalSession history(table, folder.Path("Parlivo.XML"));
      const ApplyChanges apply = [&](std::span<const Change> changes) {
        return ApplyReplacements(table, changes, withHistory ? &history : nullptr);
      };
      ReplaceSession session(table);
      session.MakePreview(c.request);
      ASSERT_GT(session.ChangeCount(), 0u);
      if (c.editBetween) {
        ASSERT_TRUE(table.FindRow("g", "only"));
        table.BeginEdit();
        table.SetFieldText("Translated", "Nichts mehr");
        table.PostRow();
      }
      if (c.all) {
        session.ApplyAll(apply);
      } else {
        session.ApplyOne(0, apply);
      }
      ReplaceSession fresh(table);
      fresh.MakePreview(c.request);
      EXPECT_EQ(Entries(session), Entries(fresh));
      EXPECT_EQ(session.ChangeCount(), fresh.ChangeCount());
    }
  }
}

}  // namespace
}  // namespace editor::replace
