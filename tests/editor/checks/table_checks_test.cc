// Checks over the working table: the findings of the view's rows, progress
// counts, and the cache that checks a row again only when its texts changed.
#include "editor/checks/table_checks.h"

#include <gtest/gtest.h>

#include <map>

#include "check_cases.h"
#include "editor/checks/consistency.h"

namespace editor::checks {
namespace {

void Insert(TResourceTable& table, const char* file, const char* id, std::optional<std::string> original,
            std::optional<std::string> translated) {
  table.BeginInsert();
  table.SetFieldText("ResFile", file);
  table.SetFieldText("ResID", id);
  if (original) table.SetFieldText("Original", *original);
  if (translated) table.SetFieldText("Translated", *translated);
  table.PostRow();
}

class TableChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.CreateEmpty();
    Insert(table, "vltrcClass", "clsOK", "OK", "确定");
    Insert(table, "vltrcClass", "clsPage", "Page %d of %d", "第 %s 页");          // two format errors
    Insert(table, "vltrcDesgn", "dsgCopy", "&amp;Copy", std::nullopt);           // untranslated
    Insert(table, "vltrcDesgn", "dsgOpen", "&amp;Open...", "打开");              // two warnings
    Insert(table, "vltrcInsp", "insOld", std::nullopt, "旧的");                   // only in the translation
    cache.SetFields(FieldsOf(table));
  }

  TResourceTable table;
  FindingsCache cache;
};

TEST_F(TableChecksTest, FindingsOfTheViewInViewOrder) {
  const std::vector<RowFindings> found = CheckTable(table);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].position, 1u);
  EXPECT_EQ(found[0].resFile, "vltrcClass");
  EXPECT_EQ(found[0].resId, "clsPage");
  EXPECT_EQ(Short(found[0].findings), (std::vector<std::string>{"error format", "error format"}));
  EXPECT_EQ(found[1].resId, "dsgCopy");
  EXPECT_EQ(Short(found[2].findings), (std::vector<std::string>{"warning accelerator", "warning punctuation"}));
  EXPECT_EQ(Short(found[3].findings), (std::vector<std::string>{"warning only-in-translation"}));

  table.SetFilter("ResFile='vltrcDesgn'");
  table.SetFiltered(true);
  const std::vector<RowFindings> filtered = CheckTable(table);
  ASSERT_EQ(filtered.size(), 2u);
  EXPECT_EQ(filtered[0].position, 0u);
  EXPECT_EQ(filtered[1].position, 1u);
}

TEST_F(TableChecksTest, ProgressOfTheViewAndOfTheWholeTable) {
  Progress all = CountTable(table, cache);
  // The string only the translation has is obsolete: neither done nor one to translate.
  EXPECT_EQ(all, (Progress{.rows = 5, .translated = 3, .untranslated = 1, .withErrors = 1, .withWarnings = 2, .obsolete = 1}));
  EXPECT_EQ(ProgressText(all), "Translated 3 of 4 (75.0 %) \u00B7 1 error \u00B7 2 warnings \u00B7 1 obsolete");
  table.SetFilter("ResFile='vltrcDesgn'");
  table.SetFiltered(true);
  EXPECT_EQ(CountView(table, cache), (Progress{2, 1, 1, 0, 1}));
  EXPECT_EQ(CountTable(table, cache), all);
  EXPECT_EQ(ProgressText(Progress{3, 2, 1, 0, 0}), "Translated 2 of 3 (66.6 %) \u00B7 0 errors \u00B7 0 warnings");
  EXPECT_EQ(ProgressText(Progress{}), "Translated 0 of 0 (0.0 %) \u00B7 0 errors \u00B7 0 warnings");
  EXPECT_EQ(ProgressText(Progress{.rows = 10, .translated = 6, .stale = 2, .obsolete = 1}),
            "Translated 6 of 9 (66.6 %) \u00B7 0 errors \u00B7 0 warnings \u00B7 2 stale \u00B7 1 obsolete");
}

TEST_F(TableChecksTest, TheCacheFollowsEditsWithoutBeingTold) {
  ASSERT_TRUE(table.FindRow("vltrcClass", "clsPage"));
  const RowId row = table.ViewRowId(1);
  EXPECT_TRUE(cache.Summary(table.Rows(), row).errors);
  table.BeginEdit();
  table.SetFieldText("Translated", "第 %d 页，共 %d 页");
  EXPECT_TRUE(cache.Summary(table.Rows(), row).errors);  // a pending edit is not yet the row's
  table.PostRow();
  EXPECT_EQ(cache.Known(row), std::optional<RowSummary>(RowSummary{true, false, true, false}));
  EXPECT_EQ(cache.Summary(table.Rows(), row), (RowSummary{true, false, false, false}));
  EXPECT_EQ(Short(cache.FindingsWith(table.Rows(), row, std::string_view("第 %d 页"))),
            (std::vector<std::string>{"error format"}));
}

// A row whose texts go back to what they were (another language chosen, then the
// first again) is summed up as those texts are, whichever entry it was kept in.
TEST_F(TableChecksTest, TextsThatComeBackAreSummedUpAsThemselves) {
  ASSERT_TRUE(table.FindRow("vltrcClass", "clsPage"));
  const RowId row = table.ViewRowId(*table.CurrentPosition());
  const struct {
    std::optional<std::string> translated;
    bool errors;
  } steps[] = {
      {"第 %d 页，共 %d 页", false}, {"第 %s 页", true},  {"第 %d 页，共 %d 页", false},
      {"第 %s 页", true},            {std::nullopt, false}, {"第 %s 页", true},
      {"第 %d / %d 页", false},      {"第 %d 页，共 %d 页", false}, {"第 %s 页", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.translated.value_or("(none)"));
    ASSERT_TRUE(table.FindRow("vltrcClass", "clsPage"));
    table.BeginEdit();
    if (step.translated) {
      table.SetFieldText("Translated", *step.translated);
    } else {
      table.SetFieldNull("Translated");
    }
    table.PostRow();
    const RowSummary summary = cache.Summary(table.Rows(), row);
    EXPECT_EQ(summary.errors, step.errors);
    EXPECT_EQ(summary.untranslated, !step.translated);
    EXPECT_EQ(CountTable(table, cache).withErrors, step.errors ? 1u : 0u) << "counted afresh the same";
  }
}

// "Delete" left as "Delete" is a warning only where the translation is written in
// another script; an entry made under one setting (the present one or the one kept
// from before) is never taken for the other.
TEST_F(TableChecksTest, AnEntryCountsOnlyUnderTheScriptSettingItWasMadeUnder) {
  Insert(table, "vltrcDesgn", "dsgDelete", "Delete", "Delete");
  ASSERT_TRUE(table.FindRow("vltrcDesgn", "dsgDelete"));
  const RowId row = table.ViewRowId(*table.CurrentPosition());
  for (bool otherScript : {true, false, true, false, false, true}) {
    SCOPED_TRACE(otherScript);
    cache.SetTranslationInOtherScript(otherScript);
    EXPECT_EQ(cache.Summary(table.Rows(), row).warnings, otherScript);
    cache.Refresh(table.Rows());
    EXPECT_EQ(cache.Known(row).value_or(RowSummary()).warnings, otherScript);
  }
}

TEST_F(TableChecksTest, ATableWithoutTheTextFieldsHasNoFindings) {
  TResourceTable closed;
  EXPECT_TRUE(CheckTable(closed).empty());
  FindingsCache none;
  none.SetFields(FieldsOf(closed));
  EXPECT_EQ(none.Summary(table.Rows(), 0), RowSummary{});
}

}  // namespace
}  // namespace editor::checks

namespace editor::checks {
namespace {

TEST(TableConsistency, AnOriginalTranslatedTwoWaysIsInformationOnEveryRow) {
  TResourceTable table;
  table.CreateEmpty();
  Insert(table, "vltrcInsp", "insAlignTop", "Top", "上");
  Insert(table, "vltrcInsp", "insPropTop", "Top", "顶端");
  Insert(table, "vltrcInsp", "insVAlignTop", "Top", "上");
  Insert(table, "vltrcInsp", "insBottom", "Bottom", "下");
  Insert(table, "vltrcInsp", "insNew", "Top", std::nullopt);  // untranslated: no other translation
  Insert(table, "vltrcInsp", "insKept", "Delete", "Delete");  // one word left as it is
  std::map<std::string, std::string> found;
  for (const RowFindings& row : CheckTable(table)) found[row.resId] = Described(row.findings);
  EXPECT_EQ(found["insAlignTop"], "info: inconsistent: the same original is also translated as \"顶端\"\n");
  EXPECT_EQ(found["insPropTop"], "info: inconsistent: the same original is also translated as \"上\"\n");
  EXPECT_EQ(found.count("insBottom"), 0u);
  EXPECT_EQ(found["insNew"], "warning: untranslated: the string has no translation yet\n");
  // The translations are Chinese: "Delete" left as it is was not translated.
  EXPECT_EQ(found["insKept"], "warning: unchanged: the translation is the original, unchanged\n");

  // Information is no warning: the progress counts leave it out.
  const Findings information = {{CheckKind::Inconsistent, Severity::Information, "also"}};
  EXPECT_EQ(Summarize(std::string_view("上"), information), (RowSummary{true, false, false, false}));
}

TEST(TableConsistency, ManyOtherTranslationsAreListedShort) {
  ConsistencyIndex index;
  for (const char* translation : {"A", "B", "C", "D", "E&amp;F"}) index.Add("Top", translation);
  EXPECT_EQ(index.FindingFor("Top", "A")->message,
            "the same original is also translated as \"B\", \"C\", \"D\" and 1 more");
  EXPECT_EQ(index.FindingFor("Top", "E&amp;F")->message, "the same original is also translated as \"A\", \"B\", \"C\" and 1 more");
  EXPECT_FALSE(index.FindingFor("Bottom", "A"));
  EXPECT_FALSE(index.FindingFor("Top", ""));
}

}  // namespace
}  // namespace editor::checks
