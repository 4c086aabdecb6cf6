// One field of many rows set at once (SetColumnValues) against the same values posted
// row by row through the edit path on a twin table: seeded random values of every
// length (in place, a new block, a null made a text, the same value) in the fields
// the order and the lookup use, then what the views and the recorder are told.
#include <gtest/gtest.h>

#include <random>

#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "table_test_support.h"

namespace editor {
namespace {

using testing::RecordingObserver;

void Fill(TResourceTable& table, std::mt19937& random, int rows) {
  table.CreateEmpty();
  for (int i = 0; i < rows; ++i) {
    table.BeginInsert();
    table.SetFieldText("ResFile", random() % 3 == 0 ? "vltrcInsp" : "vltrcClass");
    table.SetFieldText("ResID", "id" + std::to_string(random() % 1000));
    table.SetFieldText("Original", "original " + std::to_string(i));
    if (random() % 4 != 0) table.SetFieldText("Translated", std::string(random() % 30, 'a' + random() % 26));
    table.PostRow();
  }
}

// Every row of the view as "file|id|original|translated", null as "-".
std::vector<std::string> View(const TResourceTable& table) {
  std::vector<std::string> rows;
  for (std::size_t position = 0; position < static_cast<std::size_t>(table.RowCount()); ++position) {
    std::string row;
    for (std::size_t field = 0; field < table.FieldCount(); ++field) {
      row += (table.ViewFieldIsNull(position, field) ? "-" : table.ViewFieldText(position, field)) + "|";
    }
    rows.push_back(row);
  }
  return rows;
}

struct NoRecorder : TableChangeRecorder {
  void RowEdited(RowImage, RowImage) override { ++told; }
  void RowAdded(const RowImage&) override { ++told; }
  void RowDeleted(const RowImage&, std::size_t) override { ++told; }
  int told = 0;
};

TEST(ColumnEditTest, GivesTheRowsWhatEditsPostedOneByOneGive) {
  for (const char* order : {"ResFile;ResID", "Translated;ResFile;ResId", "ResID"}) {
    for (std::size_t field = 0; field < 4; ++field) {
      SCOPED_TRACE(std::string(order) + ", field " + std::to_string(field));
      std::mt19937 random(static_cast<unsigned>(field * 7 + order[0]));
      TResourceTable bulk, single;
      std::mt19937 again = random;
      Fill(bulk, random, 300);
      Fill(single, again, 300);
      for (TResourceTable* table : {&bulk, &single}) {
        table->SetIndexFieldNames(order);
        table->FindRow("vltrcClass", "id1");  // the lookup index is there before the edit
      }
      // A random half of the rows, each once, with values of every length.
      std::vector<RowId> rows;
      std::vector<std::string> texts;
      for (RowId row = 0; row < bulk.Rows().SlotCount(); ++row) {
        if (random() % 2) continue;
        rows.push_back(row);
        const FieldValue now = bulk.Rows().Get(row, field);
        texts.push_back(random() % 5 == 0 && now ? std::string(*now) : std::string(random() % (field < 2 ? 40 : 60), 'A' + random() % 26));
      }
      std::shuffle(rows.begin(), rows.end(), random);
      const std::vector<std::string_view> values(texts.begin(), texts.end());
      bulk.SetColumnValues(field, rows, values);
      const std::string name = single.FieldName(field);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(single.MoveToRow(rows[i]));
        single.BeginEdit();
        single.SetFieldText(name, values[i]);
        single.PostRow();
      }
      EXPECT_EQ(View(bulk), View(single));
      for (const char* id : {"id1", "id2", "id3", "AAAA"}) {
        const bool found = single.FindRow("vltrcClass", id);
        EXPECT_EQ(bulk.FindRow("vltrcClass", id), found) << id;
        if (found) {
          EXPECT_EQ(bulk.CurrentRowId(), single.CurrentRowId()) << id;
        }
      }
    }
  }
}

TEST(ColumnEditTest, PostsFirstTellsTheViewsOnceAndNeitherMovesNorRecords) {
  std::mt19937 random(1);
  TResourceTable table;
  Fill(table, random, 20);
  table.MoveToFirst();
  table.MoveToNext();
  const std::optional<RowId> current = table.CurrentRowId();
  // A pending edit of the current row is posted first, as a step of its own.
  table.BeginEdit();
  table.SetFieldText("Original", "typed");
  RecordingObserver observer;
  table.AddObserver(&observer);
  NoRecorder recorder;
  table.SetChangeRecorder(&recorder);
  testing::ScrollLog scrolls(table);
  const std::vector<RowId> rows{3, 0, 7};
  const std::vector<std::string_view> values{"drei", "", "sieben, ein längerer Text als zuvor"};
  table.SetColumnValues(3, rows, values);
  EXPECT_EQ(recorder.told, 1);  // the pending edit only
  EXPECT_EQ(observer.events.back(), "reset");
  EXPECT_EQ(std::count(observer.events.begin(), observer.events.end(), "reset"), 1);
  EXPECT_EQ(scrolls.count, 0);
  EXPECT_EQ(table.CurrentRowId(), current);
  EXPECT_EQ(table.FieldText("Original"), "typed");
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table.Rows().Get(rows[i], 3), values[i]);

  // The same values again change nothing, and tell nothing.
  observer.events.clear();
  table.SetColumnValues(3, rows, values);
  EXPECT_TRUE(observer.events.empty());
  table.SetReadOnly(true);
  EXPECT_THROW(table.SetColumnValues(3, rows, values), platform::EDatabaseError);
  table.SetChangeRecorder(nullptr);
  table.RemoveObserver(&observer);
}

}  // namespace
}  // namespace editor
