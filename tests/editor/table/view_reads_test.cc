// Reading the view in ranges and moving as a walk that reads nothing: each gives
// what WalkView gives, for every place a walk can start and stop.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "table_test_support.h"

namespace editor {
namespace {

// Checks that two faster ways through a table's view agree with WalkView, which serves as the
// reference. One test moves twin tables, one by a walk that stops and one by WalkViewTo, and
// compares their end state and scroll events. The other collects a full walk once and compares
// slices of it with ReadViewRange. Both start from the same generated rows, where odd ones alone
// get a Translated value.
void Fill(TResourceTable& table, std::size_t rows) {
  table.CreateEmpty();
  for (std::size_t i = 0; i < rows; ++i) {
    table.BeginInsert();
    table.SetFieldText("ResFile", "f" + std::to_string(i % 3));
    table.SetFieldText("ResID", "id" + std::to_string(i));
    if (i % 2) table.SetFieldText("Translated", "t" + std::to_string(i));
    table.PostRow();
  }
}

// The flags go in with the number, so two tables that differ only in being at an end still compare
// unequal.
std::string State(const TResourceTable& table) {
  return std::to_string(table.RowNumber()) + (table.AtEnd() ? " end" : "") + (table.AtStart() ? " start" : "");
}

TEST(ViewReadsTest, WalkViewToMovesAsTheWalkThatStopsThere) {
  for (std::size_t rows : {1, 2, 5}) {
    for (std::size_t from = 0; from < rows; ++from) {
      for (std::size_t stop = from; stop <= rows; ++stop) {
        TResourceTable walked, moved;
        Fill(walked, rows);
        Fill(moved, rows);
        for (TResourceTable* table : {&walked, &moved}) {
          table->MoveToFirst();
          table->MoveToPosition(from);
        }
        // The logs attach after positioning, so they hold only what the walk or the move raises.
        testing::ScrollLog walkedLog(walked), movedLog(moved);
        std::size_t position = from;
        // The callback's false ends the walk: from 1 with stop 3, it accepts rows 1 and 2 and
        // refuses 3. When stop equals rows it never refuses, which nullopt expresses below.
        walked.WalkView(std::vector<std::size_t>{0}, [&](auto) { return position++ < stop; });
        moved.WalkViewTo(stop < rows ? std::optional<std::size_t>(stop) : std::nullopt);
        const std::string at = std::to_string(rows) + " " + std::to_string(from) + " " + std::to_string(stop);
        EXPECT_EQ(State(moved), State(walked)) << at;
        EXPECT_EQ(movedLog.rowNumbers, walkedLog.rowNumbers) << at;
        if (moved.AtEnd()) {  // from the end nothing moves, as with the walk
          moved.WalkViewTo(std::nullopt);
          EXPECT_EQ(movedLog.count, walkedLog.count) << at;
        }
      }
    }
  }
}

TEST(ViewReadsTest, RangesReadWhatTheWalkReads) {
  TResourceTable table;
  Fill(table, 7);
  // Sorting by file first makes view order differ from insertion order: id0, id3, id6, id1, id4,
  // id2, id5.
  table.SetIndexFieldNames("ResFile;ResID");
  table.MoveToFirst();
  std::vector<std::string> walked;
  const std::vector<std::size_t> fields = {0, 1, 3};
  auto join = [](auto values) { return std::string(values[0]) + "|" + std::string(values[1]) + "|" + std::string(values[2]); };
  table.WalkView(fields, [&](auto values) {
    walked.push_back(join(values));
    return true;
  });
  table.PrepareViewReads();
  for (std::size_t begin = 0; begin <= 7; ++begin) {
    for (std::size_t end = begin; end <= 7; ++end) {
      std::vector<std::string> read;
      table.ReadViewRange(begin, end, fields, [&](auto values) { read.push_back(join(values)); });
      // Equal bounds must read nothing, even at 7, one past the last row.
      EXPECT_EQ(read, std::vector<std::string>(walked.begin() + begin, walked.begin() + end)) << begin << " " << end;
    }
  }
  EXPECT_THROW(table.ReadViewRange(3, 8, fields, [](auto) {}), platform::EDatabaseError);
}

}  // namespace
}  // namespace editor
