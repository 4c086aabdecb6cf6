/*
 * Exercises the grid search: walking from hit to hit through a small fixed table, comparing one
 * cell with the sought text, and keeping the list of past search texts. Options builds a request,
 * and Walk feeds each hit back in as the current cell until the session finds nothing. A session
 * carries state from one call to the next, so the tests that call FindNext directly depend on the
 * order of their calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/filter_row/find_history.h"
#include "editor/filter_row/find_session.h"
#include "editor/filter_row/grid_find.h"
#include "text/code_page.h"

namespace editor {

// Stands outside the unnamed namespace because GoogleTest looks for it beside GridCell, in editor;
// inside, failures would not print the row and column this way.
void PrintTo(const GridCell& cell, std::ostream* out) { *out << "(" << cell.row << ", " << cell.column << ")"; }

namespace {

class TableRows : public FindRowSource {
 public:
  explicit TableRows(std::vector<std::vector<text::Text>> rows) : rows_(std::move(rows)) {}
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  // An empty table has no first row to measure, so it reports the four columns of the usual
  // layout. Otherwise the first row sets the width for all rows.
  int ColumnCount() const override { return rows_.empty() ? 4 : static_cast<int>(rows_[0].size()); }
  // The at() calls throw outside the table, so a search that steps past an edge fails its test
  // instead of reading stray memory.
  text::Text CellText(int row, int column) const override { return rows_.at(row).at(column); }

 private:
  std::vector<std::vector<text::Text>> rows_;
};

// ResFile, ResID, Original, Translated
const TableRows kRows({{"vltrcClass", "clsPage", "Page", "页"},
                       {"vltrcClass", "clsPageHeader", "Page header", ""},
                       {"vltrcDesgn", "dsgPage", "Designer", "Page"},
                       {"vltrcInsp", "insName", "Name", "名称"}});

FindOptions Options(text::Text what, int column, FindDirection direction, FindMatch match = FindMatch::Anywhere) {
  FindOptions options;
  options.what = std::move(what);
  options.column = column;
  options.direction = direction;
  options.match = match;
  return options;
}

// Presses "find next" until a miss, making every hit current; the hits in order.
std::vector<GridCell> Walk(const FindOptions& options, GridCell current, bool reverse = false) {
  // The session records its texts in this object, so the history is declared first and outlives
  // it.
  FindHistory history;
  FindSession session(history);
  std::vector<GridCell> hits;
  while (auto hit = session.FindNext(kRows, options, current, reverse)) {
    hits.push_back(*hit);
    current = *hit;
    // The table has 16 cells, so more than 20 hits means the walk is going round in circles.
    // Breaking off turns an endless loop into a failed comparison.
    if (hits.size() > 20) break;
  }
  return hits;
}

TEST(GridFind, DownWalksTheColumnFromTheRowAfterTheCurrentOne) {
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::Down), {0, 2}), (std::vector<GridCell>{{1, 2}}));
  // With {-1, -1} as the current cell, the row after it is row 0, so the search covers the whole
  // column.
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::Down), {-1, -1}), (std::vector<GridCell>{{0, 2}, {1, 2}}));
}

TEST(GridFind, UpWalksTheColumnFromTheRowBeforeTheCurrentOne) {
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::Up), {3, 2}), (std::vector<GridCell>{{1, 2}, {0, 2}}));
  // No row lies before -1, so going up from there finds nothing and does not wrap round to the
  // bottom.
  EXPECT_TRUE(Walk(Options("Page", 2, FindDirection::Up), {-1, -1}).empty());
}

TEST(GridFind, AllColumnsWalkEveryCellAfterTheCurrentOne) {
  // Cells are visited row by row, left to right. The current cell (0, 1) holds "clsPage" but is
  // passed over, so the first hit is (0, 2).
  EXPECT_EQ(Walk(Options("Page", kFindAllColumns, FindDirection::Down), {0, 1}),
            (std::vector<GridCell>{{0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 3}}));
  EXPECT_EQ(Walk(Options("Page", kFindAllColumns, FindDirection::Up), {2, 3}),
            (std::vector<GridCell>{{2, 1}, {1, 2}, {1, 1}, {0, 2}, {0, 1}}));
}

TEST(GridFind, AllStartsAtTheFirstRowUntilTheFirstHitThenGoesDown) {
  // Starting on the last row still gives row 0 first. After row 1 the walk ends, because only the
  // search for the first hit starts from the top.
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::All), {3, 2}), (std::vector<GridCell>{{0, 2}, {1, 2}}));
  EXPECT_EQ(Walk(Options("Page", kFindAllColumns, FindDirection::All), {3, 3}),
            (std::vector<GridCell>{{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 3}}));

  FindHistory history;
  FindSession session(history);
  // A miss does not use up the start from the top: the next call still finds "Name" in (3, 2),
  // which is the current cell itself. Once that hit is made, the same search goes on below row 3
  // and finds nothing.
  EXPECT_FALSE(session.FindNext(kRows, Options("Nowhere", 2, FindDirection::All), {3, 2}, false));
  EXPECT_EQ(session.FindNext(kRows, Options("Name", 2, FindDirection::All), {3, 2}, false), (GridCell{3, 2}));
  EXPECT_FALSE(session.FindNext(kRows, Options("Name", 2, FindDirection::All), {3, 2}, false));
  // A new text searches the whole column again.
  EXPECT_EQ(session.FindNext(kRows, Options("Page", 2, FindDirection::All), {3, 2}, false), (GridCell{0, 2}));
}

TEST(GridFind, CtrlSearchesTheOtherWay) {
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::Down), {2, 2}, true), (std::vector<GridCell>{{1, 2}, {0, 2}}));
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::Up), {0, 2}, true), (std::vector<GridCell>{{1, 2}}));
  // Reversed, All does not start at an end of the table; it goes up from the current row, so from
  // row 2 it gives rows 1 and 0.
  EXPECT_EQ(Walk(Options("Page", 2, FindDirection::All), {2, 2}, true), (std::vector<GridCell>{{1, 2}, {0, 2}}));
}

TEST(GridFind, AMissGivesNothing) {
  FindHistory history;
  FindSession session(history);
  EXPECT_FALSE(session.FindNext(kRows, Options("absent", kFindAllColumns, FindDirection::All), {2, 1}, false));
  // Column 7 is beyond the four the table has and must count as a miss, not reach CellText.
  EXPECT_FALSE(session.FindNext(kRows, Options("Page", 7, FindDirection::All), {2, 1}, false));
  EXPECT_FALSE(session.FindNext(TableRows({}), Options("Page", kFindAllColumns, FindDirection::Down), {-1, -1}, false));
}

struct MatchCase {
  FindMatch match;
  bool ignoreCase;
  const char* what;
  const char* cell;
  bool matches;
};

class FindMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindMatchTest, ComparesAsTheModeSays) {
  // The literals below are UTF-8, and folding letters such as Ä or С needs the code page to say
  // so.
  text::ScopedCodePage utf8("UTF-8");
  FindOptions options = Options(GetParam().what, kFindAllColumns, FindDirection::All, GetParam().match);
  options.ignoreCase = GetParam().ignoreCase;
  EXPECT_EQ(FindMatches(options, GetParam().cell), GetParam().matches);
}

// Besides the plain cases, these pin down that "%" is an ordinary character and no wildcard, and
// that an empty text sought as a whole value matches an empty cell but not "x".
INSTANTIATE_TEST_SUITE_P(
    Modes, FindMatchTest,
    ::testing::Values(MatchCase{FindMatch::Anywhere, false, "head", "Page header", true},
                      MatchCase{FindMatch::Anywhere, false, "Head", "Page header", false},
                      MatchCase{FindMatch::Anywhere, true, "HEAD", "Page header", true},
                      MatchCase{FindMatch::WholeValue, false, "Page", "Page header", false},
                      MatchCase{FindMatch::WholeValue, false, "Page header", "Page header", true},
                      MatchCase{FindMatch::WholeValue, true, "page HEADER", "Page header", true},
                      MatchCase{FindMatch::StartOfValue, false, "Page", "Page header", true},
                      MatchCase{FindMatch::StartOfValue, false, "header", "Page header", false},
                      MatchCase{FindMatch::StartOfValue, true, "pAGE", "Page header", true},
                      MatchCase{FindMatch::Anywhere, true, "ÄNDERN", "Seite ändern", true},
                      MatchCase{FindMatch::WholeValue, true, "страница", "СТРАНИЦА", true},
                      MatchCase{FindMatch::Anywhere, false, "ä", "Ä", false},
                      MatchCase{FindMatch::Anywhere, false, "%", "Page", false},
                      MatchCase{FindMatch::WholeValue, false, "", "", true},
                      MatchCase{FindMatch::WholeValue, false, "", "x", false}));

TEST(GridFind, FoldsLettersOfASingleByteCodePage) {
  text::ScopedCodePage latin("CP1252");
  // Folding must follow the code page here: 0xC4 and 0xE4 are one letter in two cases in CP1252,
  // but neither is an ASCII letter.
  FindOptions options = Options("\xC4", kFindAllColumns, FindDirection::All);  // Ä
  options.ignoreCase = true;
  EXPECT_TRUE(FindMatches(options, "\xE4nderung"));  // änderung
}

// In CP936 the second byte of a character may be an ASCII letter: 0x81 0x41.
TEST(GridFind, NeverMatchesHalfADoubleByteCharacter) {
  text::ScopedCodePage gbk("CP936");
  // "A" is the byte 0x41, which is also the second byte of the cell's only character. A plain byte
  // search would report a hit; the comparison has to step by whole characters.
  EXPECT_FALSE(FindMatches(Options("A", kFindAllColumns, FindDirection::All), "\x81\x41"));
  EXPECT_TRUE(FindMatches(Options("\x81\x41", kFindAllColumns, FindDirection::All), "x\x81\x41y"));
}

// A text is recorded even when it is not found, an empty one is left out, and "Page" and "page"
// count as two. Searching "Page" again moves it from the end to the front, so page, absent, Page
// becomes Page, page, absent.
TEST(FindHistory, RemembersEveryTextMostRecentFirstOnce) {
  FindHistory history;
  FindSession session(history);
  session.FindNext(kRows, Options("Page", 2, FindDirection::All), {0, 2}, false);
  session.FindNext(kRows, Options("absent", 2, FindDirection::All), {0, 2}, false);
  session.FindNext(kRows, Options("", 2, FindDirection::All), {0, 2}, false);
  session.FindNext(kRows, Options("page", 2, FindDirection::All), {0, 2}, false);
  session.FindNext(kRows, Options("Page", 2, FindDirection::All), {0, 2}, false);
  EXPECT_EQ(history.Texts(), (std::vector<text::Text>{"Page", "page", "absent"}));
}

}  // namespace
}  // namespace editor
