/*
 * Checks what picking an entry of a filter cell's drop-down list does to the row of cells. The
 * function under test returns the new cells together with the action to take next, so the tests
 * compare both. Entries differ in reach: some rewrite one column, one clears the row, and one
 * leaves the cells alone.
 */
#include "editor/filter_row/filter_dropdown.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

using Cells = std::vector<text::Text>;

TEST(FilterDropDown, ListsTheFiveEntriesInOrder) {
  EXPECT_EQ(kFilterDropDownCaptions[0], "(取消过滤)");
  EXPECT_EQ(kFilterDropDownCaptions[1], "(自定义...)");
  EXPECT_EQ(kFilterDropDownCaptions[2], "(全部)");
  EXPECT_EQ(kFilterDropDownCaptions[3], "(非空)");
  EXPECT_EQ(kFilterDropDownCaptions[4], "(空)");
}

struct PickCase {
  int entry;
  FilterDropDownAction action;
  Cells cells;
};

class FilterDropDownPickTest : public ::testing::TestWithParam<PickCase> {};

// The pick is made on column 1, which holds "x*"; the filled cells on both sides show whether an
// entry reaches beyond its column.
TEST_P(FilterDropDownPickTest, ChangesTheCellsAsTheEntrySays) {
  const Cells before = {"=vltrcDesgn", "x*", "", "a OR b"};
  FilterDropDownEffect effect = PickFilterDropDownEntry(GetParam().entry, 1, before);
  EXPECT_EQ(effect.action, GetParam().action);
  EXPECT_EQ(effect.cells, GetParam().cells);
}

// Entry 0 empties the whole row, entry 2 only the picked column. Entry 1 hands the cells on
// unchanged for the dialog. Indexes outside 0 to 4 do nothing.
INSTANTIATE_TEST_SUITE_P(
    Entries, FilterDropDownPickTest,
    ::testing::Values(
        PickCase{0, FilterDropDownAction::ApplyRow, {"", "", "", ""}},
        PickCase{1, FilterDropDownAction::OpenCustomDialog, {"=vltrcDesgn", "x*", "", "a OR b"}},
        PickCase{2, FilterDropDownAction::ApplyRow, {"=vltrcDesgn", "", "", "a OR b"}},
        PickCase{3, FilterDropDownAction::ApplyRow, {"=vltrcDesgn", "<>Null", "", "a OR b"}},
        PickCase{4, FilterDropDownAction::ApplyRow, {"=vltrcDesgn", "=Null", "", "a OR b"}},
        PickCase{5, FilterDropDownAction::None, {"=vltrcDesgn", "x*", "", "a OR b"}},
        PickCase{-1, FilterDropDownAction::None, {"=vltrcDesgn", "x*", "", "a OR b"}}));

// Uses entry 0, which clears the row without regard to the column, to show that the column is
// still checked first. With two cells, 2 is the first index out of range.
TEST(FilterDropDown, AColumnOutsideTheRowChangesNothing) {
  FilterDropDownEffect effect = PickFilterDropDownEntry(0, 2, {"a", "b"});
  EXPECT_EQ(effect.action, FilterDropDownAction::None);
  EXPECT_EQ(effect.cells, (Cells{"a", "b"}));
}

}  // namespace
}  // namespace editor
