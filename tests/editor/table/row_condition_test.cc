// A row condition beside the filter expression, and the stored values read for
// checks and counts.
#include <gtest/gtest.h>

#include "platform/failures.h"
#include "table_test_support.h"

namespace editor::testing {
namespace {

// Rows a and d carry a text in Translated, b and c hold null there; a and b belong to vltrcClass,
// c and d to vltrcDesgn. The id lists expected below follow from these two splits.
class RowConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.CreateEmpty();
    InsertRow(table, "vltrcClass", "a", "A", "a");
    InsertRow(table, "vltrcClass", "b", "B", std::nullopt);
    InsertRow(table, "vltrcDesgn", "c", "C", std::nullopt);
    InsertRow(table, "vltrcDesgn", "d", "D", "d");
    translated = table.FieldIndex("Translated");
  }

  // The returned condition keeps `this` and reads `translated` when it is called, so it must not
  // outlive the fixture. It tests for null alone; an empty string would count as translated.
  TResourceTable::RowCondition Untranslated() {
    return [this](const RowReader& rows, RowId row) { return !rows.Get(row, translated).has_value(); };
  }

  TResourceTable table;
  std::size_t translated = 0;
};

TEST_F(RowConditionTest, CombinesWithTheExpressionAndSwitchesFilteringOn) {
  table.SetRowCondition(Untranslated());
  EXPECT_TRUE(table.Filtered());
  EXPECT_EQ(WalkIds(table), (std::vector<std::string>{"b", "c"}));
  // The condition alone leaves b and c, the expression alone c and d, so both together leave c.
  table.SetFilter("ResFile='vltrcDesgn'");
  EXPECT_EQ(WalkIds(table), (std::vector<std::string>{"c"}));
  table.SetRowCondition(nullptr);  // the expression stays in force
  EXPECT_TRUE(table.Filtered());
  EXPECT_EQ(WalkIds(table), (std::vector<std::string>{"c", "d"}));
}

TEST_F(RowConditionTest, FilteringOffDropsItAndARefusedExpressionKeepsAllAsItWas) {
  table.SetRowCondition(Untranslated());
  table.SetFiltered(false);
  EXPECT_FALSE(table.HasRowCondition());
  EXPECT_EQ(table.RowCount(), 4);
  table.SetFilter("ResFile=");  // stored only, while filtering is off
  // Setting a condition switches filtering on, which brings the stored, incomplete expression into
  // force. Its refusal must leave both the condition and the switch as they were.
  EXPECT_THROW(table.SetRowCondition(Untranslated()), platform::EOleException);
  EXPECT_FALSE(table.HasRowCondition());
  EXPECT_FALSE(table.Filtered());
  EXPECT_EQ(table.RowCount(), 4);
}

TEST_F(RowConditionTest, PostsFirstMovesToTheFirstRowAndSavesEveryRow) {
  ScratchFolder folder;
  ASSERT_TRUE(table.FindRow("vltrcDesgn", "d"));
  table.BeginEdit();
  // Row d holds the text d in storage, so it passes the condition below only if this edit to an
  // empty string is posted before the rows are tested.
  table.SetFieldText("Translated", "");
  ScrollLog log(table);
  table.SetRowCondition([this](const RowReader& rows, RowId row) {
    auto value = rows.Get(row, translated);
    return !value || value->empty();
  });
  EXPECT_EQ(WalkIds(table), (std::vector<std::string>{"b", "c", "d"}));  // the posted edit counts
  EXPECT_GE(log.count, 1);
  table.SaveToXml(folder.Path("t.xml"));
  TResourceTable reopened;
  reopened.OpenFromFile(folder.Path("t.xml"));
  // Row a fails the condition and is saved all the same.
  EXPECT_EQ(reopened.RowCount(), 4);
}

TEST_F(RowConditionTest, StoredValuesAndWalksOverTheView) {
  table.SetIndexFieldNames("Translated;ResFile;ResId");  // nulls first: b, c, then a, d
  EXPECT_EQ(table.ViewFieldValue(0, translated), std::nullopt);
  EXPECT_EQ(table.ViewFieldValue(2, translated), std::optional<std::string_view>("a"));
  EXPECT_EQ(table.Rows().Get(table.ViewRowId(3), translated), std::optional<std::string_view>("d"));
  EXPECT_THROW(table.ViewRowId(4), platform::EDatabaseError);

  std::vector<RowId> order;
  table.ForEachInView([&](RowId row) { order.push_back(row); });
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], table.ViewRowId(0));
  EXPECT_EQ(order[3], table.ViewRowId(3));

  auto hasText = [this](RowId row) { return table.Rows().Get(row, translated).has_value(); };
  // The search begins beside the given position: from 0 it passes c at 1 and stops at a, at 2. A
  // start past the end, such as 9, finds nothing.
  EXPECT_EQ(table.FindInView(0, true, hasText), std::optional<std::size_t>(2));
  EXPECT_EQ(table.FindInView(2, true, hasText), std::optional<std::size_t>(3));
  EXPECT_EQ(table.FindInView(3, true, hasText), std::nullopt);  // the position itself is not tried
  EXPECT_EQ(table.FindInView(3, false, hasText), std::optional<std::size_t>(2));
  EXPECT_EQ(table.FindInView(2, false, hasText), std::nullopt);
  EXPECT_EQ(table.FindInView(9, true, hasText), std::nullopt);
}

}  // namespace
}  // namespace editor::testing
