// The record of sources over a table large enough that its passes run in several
// stretches at once: rows in shuffled order, keys held by several rows, rows
// without a translation or an Original, a record that knows some keys already.
// Adoption (into a record that knows some keys, or into none), lookups, Save's record
// and a key edited after a reset are held against plain row-by-row oracles, under
// the key order and under another order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/source_record/row_record.h"
#include "editor/source_record/source_follow.h"

namespace editor::sources {
namespace {

using Key = std::pair<std::string, std::string>;

struct Row {
  Key key;
  std::optional<std::string> original, translated;
};

std::vector<Row> ShuffledRows(unsigned seed, bool keysTwice = true) {
  std::mt19937 random(seed);
  std::vector<Row> rows;
  for (int i = 0; i < 40000; ++i) {
    Row row;
    row.key = {i % 3 == 0 ? "vltrcInsp" : "vltrcClass", "id" + std::to_string(keysTwice ? i % 37000 : i)};
    const int kind = static_cast<int>(random() % 20);
    if (kind != 0) row.original = "Original " + std::to_string(i);
    if (kind > 2) row.translated = "Übersetzung " + std::to_string(i);
    if (kind == 3) row.translated = "";
    rows.push_back(row);
  }
  std::shuffle(rows.begin(), rows.end(), random);
  return rows;
}

void Fill(TResourceTable& table, const std::vector<Row>& rows) {
  table.CreateEmpty();
  for (const Row& row : rows) {
    table.BeginInsert();
    table.SetFieldText("ResFile", row.key.first);
    table.SetFieldText("ResID", row.key.second);
    if (row.original) table.SetFieldText("Original", *row.original);
    if (row.translated) table.SetFieldText("Translated", *row.translated);
    table.PostRow();
  }
}

// Every fifth key recorded before, against an older text.
std::map<Key, std::string> Known(const std::vector<Row>& rows) {
  std::map<Key, std::string> known;
  for (std::size_t i = 0; i < rows.size(); i += 5) known[rows[i].key] = "Older " + rows[i].key.second;
  return known;
}

// A record that knows some keys already, or none (a language without a record yet);
// keys held by several rows, or each by one.
struct Case {
  const char* order;
  bool recordKnowsSome;
  bool keysTwice;
};

TEST(SourceRecordInStretches, AdoptionLookupsAndSaveMatchRowByRowRules) {
  for (const Case& c : {Case{"ResFile;ResId", true, true}, Case{"Translated;ResFile;ResId", true, true},
                        Case{"ResFile;ResId", false, true}, Case{"ResFile;ResId", false, false},
                        Case{"Translated;ResFile;ResId", false, false}}) {
    const char* order = c.order;
    SCOPED_TRACE(std::string(order) + (c.recordKnowsSome ? ", record knows some" : ", no record") +
                 (c.keysTwice ? ", keys twice" : ", keys once"));
    const std::vector<Row> rows = ShuffledRows(7, c.keysTwice);
    TResourceTable table;
    Fill(table, rows);
    table.SetIndexFieldNames(order);
    const std::map<Key, std::string> before = c.recordKnowsSome ? Known(rows) : std::map<Key, std::string>();
    SourceRecord record;
    for (const auto& [key, source] : before) record.Set(key.first, key.second, source);
    RowRecord over(table, std::move(record));

    // Oracle: a row with a translation and an Original whose key the record lacks is
    // adopted; a key's rows give it the last one's Original in row order.
    // A row not adopted keeps what it was known as until the record changes as a
    // whole (a row sharing its key with an adopted one included); an empty record
    // knows no row, so there every row finds its key's entry.
    std::map<Key, std::string> expected = before;
    std::vector<bool> taken(rows.size(), false);
    std::size_t adopted = 0;
    const RowReader& store = table.Rows();
    for (RowId id = 0; id < store.SlotCount(); ++id) {
      const Row& row = rows[id];
      if (!row.translated || row.translated->empty() || !row.original || before.count(row.key)) continue;
      expected[row.key] = *row.original;
      taken[id] = true;
      ++adopted;
    }
    over.Prepare(store);
    EXPECT_EQ(AdoptUnrecorded(table, over), adopted);
    auto check = [&](const char* when, bool whole) {
      SCOPED_TRACE(when);
      std::size_t wrong = 0;
      for (RowId id = 0; id < store.SlotCount(); ++id) {
        const std::map<Key, std::string>& rule = whole || taken[id] || before.empty() ? expected : before;
        const auto found = rule.find(rows[id].key);
        const std::optional<std::string_view> got = over.MadeAgainstOf(store, id);
        if (found == rule.end() ? got.has_value() : !got || *got != found->second) ++wrong;
      }
      EXPECT_EQ(wrong, 0u);
    };
    check("known at adoption", false);
    over.RecordChanged();
    check("looked up anew", true);
    over.RecordChanged();
    over.Prepare(store);  // every row at once, along the view in key order
    check("prepared anew", true);
    over.RowsReset();  // a reset that changed no row
    over.Prepare(store);
    check("after a reset without changes", true);

    // Save's record: every key with a translated row, the recorded source, or the
    // first such row's Original where none is recorded (none is left here).
    std::map<Key, std::string> saved;
    for (RowId id = 0; id < store.SlotCount(); ++id) {
      const Row& row = rows[id];
      if (!row.translated || row.translated->empty()) continue;
      const auto found = expected.find(row.key);
      if (found != expected.end()) {
        saved.emplace(row.key, found->second);
      } else if (row.original) {
        saved.emplace(row.key, *row.original);
      }
    }
    const SourceRecord written = RecordForSave(table, over);
    ASSERT_EQ(written.Size(), saved.size());
    std::size_t wrong = 0;
    for (const RecordedSource& entry : written.Entries()) {
      const auto found = saved.find({std::string(entry.file), std::string(entry.id)});
      if (found == saved.end() || found->second != entry.source) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(std::is_sorted(written.Entries().begin(), written.Entries().end(), KeyLess));

    // A key edited, then a reset: the row follows its new key's entry.
    table.SetIndexFieldNames("ResFile;ResId");
    table.MoveToFirst();
    const RowId edited = table.ViewRowId(*table.CurrentPosition());
    const auto target = std::find_if(expected.begin(), expected.end(), [&](const auto& entry) {
      return entry.second != over.MadeAgainstOf(store, edited);
    })->first;
    table.BeginEdit();
    table.SetFieldText("ResFile", target.first);
    table.SetFieldText("ResID", target.second);
    table.PostRow();
    over.RowsReset();
    over.Prepare(store);
    EXPECT_EQ(over.MadeAgainstOf(store, edited), std::optional<std::string_view>(expected.at(target)));
  }
}

}  // namespace
}  // namespace editor::sources
