// Merges planned ahead (PlanMerges, PrepareMerge, MergeColumn): whatever happens to
// the table between the plan and a merge, or between two merges of the plan, each
// merge gives what looking each string up and posting it gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "table_test_support.h"

namespace editor::testing {
namespace {

// Every row of the view with its four fields (nulls told apart), and where the
// table stands.
std::vector<std::string> Snapshot(TResourceTable& table) {
  std::vector<std::string> rows;
  for (std::size_t p = 0; p < static_cast<std::size_t>(table.RowCount()); ++p) {
    std::string row;
    for (std::size_t f = 0; f < table.FieldCount(); ++f) {
      row += table.ViewFieldIsNull(p, f) ? "<null>" : table.ViewFieldText(p, f);
      row += "|";
    }
    rows.push_back(row);
  }
  rows.push_back("at " + std::to_string(table.RowNumber()) + (table.AtEnd() ? " end" : ""));
  return rows;
}

void MergeOneByOne(TResourceTable& table, const std::string& file, const std::vector<MergedString>& strings,
                   const std::string& column) {
  for (const MergedString& s : strings) {
    if (table.FindRow(file, s.id)) {
      table.BeginEdit();
      table.SetFieldText(column, s.value);
    } else {
      table.BeginInsert();
      table.SetFieldText("ResFile", file);
      table.SetFieldText("ResID", s.id);
      table.SetFieldText(column, s.value);
    }
    table.PostRow();
  }
}

TEST(MergePlanTest, ChangesBetweenThePlanAndItsMergesAreMergedInto) {
  const std::vector<std::string_view> files = {"vltrcClass", "vltrcDesgn", "vltrcInsp"};
  const std::vector<std::vector<MergedString>> strings = {
      {{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "4"}},
      {{"a", "x"}, {"b", "y"}, {"d", "z"}},
      {{"a", "again"}, {"e", "5"}, {"c", "4"}},
  };
  // What happens before the merge of file k (none, or a change made as a user makes it).
  using Meddle = std::function<void(TResourceTable&, std::size_t file)>;
  struct Case {
    const char* name;
    Meddle meddle;
    std::vector<std::size_t> merged = {0, 1, 2};  // the files, in the order merged
  };
  const std::vector<Case> cases = {
      {"NothingInBetween", [](TResourceTable&, std::size_t) {}},
      {"AFileMergedTwice", [](TResourceTable&, std::size_t) {}, {0, 0, 1, 2}},
      {"FilesMergedOutOfOrder", [](TResourceTable&, std::size_t) {}, {2, 0, 1}},
      {"ARowOfTheNextFileInsertedFirst",
       [](TResourceTable& table, std::size_t file) {
         if (file == 1) InsertRow(table, "vltrcDesgn", "b", std::nullopt, "typed");
       }},
      {"ARowOfTheFirstFileInsertedBeforeAny",
       [](TResourceTable& table, std::size_t file) {
         if (file == 0) InsertRow(table, "vltrcClass", "c", "typed");
       }},
      {"AnEditLeftPending",
       [](TResourceTable& table, std::size_t file) {
         if (file != 1) return;
         table.BeginInsert();
         table.SetFieldText("ResFile", "vltrcDesgn");
         table.SetFieldText("ResID", "d");
       }},
      {"TheTableEmptiedAndMadeAnew",
       [](TResourceTable& table, std::size_t file) {
         if (file != 1) return;
         table.Close();
         table.CreateEmpty();
         InsertRow(table, "vltrcDesgn", "a", "kept");
       }},
  };
  for (const Case& c : cases) {
    TResourceTable bulk, plain;
    bulk.CreateEmpty();
    plain.CreateEmpty();
    const std::shared_ptr<const MergePlan> plan = bulk.PlanMerges(files, "Translated");
    ASSERT_TRUE(plan);
    std::vector<std::shared_ptr<PreparedStrings>> prepared;
    for (std::size_t k = 0; k < files.size(); ++k) {
      prepared.push_back(TResourceTable::PrepareMerge(plan, k, strings[k]));
    }
    for (const std::size_t k : c.merged) {
      c.meddle(bulk, k);
      c.meddle(plain, k);
      bulk.MergeColumn(*prepared[k], "Translated");
      MergeOneByOne(plain, std::string(files[k]), strings[k], "Translated");
      ASSERT_EQ(Snapshot(bulk), Snapshot(plain)) << c.name << " file " << k;
    }
  }
}

}  // namespace
}  // namespace editor::testing
