// Checks over the working table: the findings of the view's rows, progress
// counts, and the cache that checks a row again only when its texts changed.
#include "editor/checks/table_checks.h"

#include <gtest/gtest.h>

#include "check_cases.h"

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

TEST_F(TableChecksTest, ATableWithoutTheTextFieldsHasNoFindings) {
  TResourceTable closed;
  EXPECT_TRUE(CheckTable(closed).empty());
  FindingsCache none;
  none.SetFields(FieldsOf(closed));
  EXPECT_EQ(none.Summary(table.Rows(), 0), RowSummary{});
}

}  // namespace
}  // namespace editor::checks
