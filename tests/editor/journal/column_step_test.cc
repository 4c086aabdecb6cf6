// One field of many rows set as one step (JournalSession::EditColumn): the history
// and the journal get the step the edits posted one by one in a bulk group give;
// a run that stops after it says it is done replays it; undo and redo take it whole;
// the extra field is told once and its cells go with the step.
#include <gtest/gtest.h>

#include <memory>

#include "../table/table_test_support.h"
#include "editor/journal/journal_session.h"
#include "editor/table/resource_table.h"

namespace editor::journal {
namespace {

using testing::ScratchFolder;

constexpr std::size_t kTranslated = 3;

std::vector<std::string> Rows(const TResourceTable& table) {
  std::vector<std::string> rows;
  for (RowId row = 0; row < table.Rows().SlotCount(); ++row) {
    std::string line;
    for (std::size_t field = 0; field < table.FieldCount(); ++field) {
      line += std::string(table.Rows().Get(row, field).value_or("-")) + "|";
    }
    rows.push_back(line);
  }
  return rows;
}

// Records what the step tells it.
struct Extra : ExtraField {
  void Set(std::string_view file, std::string_view id, const Value& value) override {
    set.push_back(std::string(file) + "/" + std::string(id) + "=" + value.value_or("-"));
  }
  std::vector<Change> ColumnEditing(std::size_t field, std::span<const RowId> rows,
                                    std::span<const std::string_view>) override {
    ++told;
    EXPECT_EQ(field, kTranslated);
    std::vector<Change> changes;
    for (std::size_t i = 0; i < rows.size(); i += 2) changes.push_back({i, std::nullopt, "made against " + std::to_string(rows[i])});
    return changes;
  }
  int told = 0;
  std::vector<std::string> set;
};

class ColumnStepTest : public ::testing::Test {
 protected:
  // A table file of `count` rows, every third one without a translation.
  void Write(int count) {
    TResourceTable table;
    table.CreateEmpty();
    for (int i = 0; i < count; ++i) {
      table.BeginInsert();
      table.SetFieldText("ResFile", i % 2 ? "vltrcClass" : "vltrcInsp");
      table.SetFieldText("ResID", "id" + std::to_string(i));
      table.SetFieldText("Original", "original " + std::to_string(i));
      if (i % 3) table.SetFieldText("Translated", "translated " + std::to_string(i));
      table.PostRow();
    }
    table.SaveToXml(TablePath());
  }
  std::string TablePath() const { return folder_.Path("Parlivo.XML"); }

  struct Run {
    explicit Run(const std::string& path) {
      table.OpenFromFile(path);
      session = std::make_unique<JournalSession>(table, path);
      note = session->Recover();
    }
    TResourceTable table;
    std::unique_ptr<JournalSession> session;
    std::string note;
  };

  // Every row but each fifth gets a text: longer, shorter, empty, or its own again.
  static void Values(const TResourceTable& table, std::vector<RowId>& rows, std::vector<std::string>& texts) {
    for (RowId row = 0; row < table.Rows().SlotCount(); ++row) {
      if (row % 5 == 4) continue;
      rows.push_back(row);
      const std::string now(table.Rows().Get(row, kTranslated).value_or(""));
      const char* forms[] = {"", "x", "neu: ", "gleich"};
      const std::string form = forms[row % 4];
      texts.push_back(form == "gleich" ? now : form == "neu: " ? form + now + " und mehr" : form);
    }
  }

  ScratchFolder folder_;
};

TEST_F(ColumnStepTest, TheStepIsTheOneEditsPostedOneByOneGive) {
  Write(40);
  Run bulk(TablePath()), single(TablePath());
  std::vector<RowId> rows;
  std::vector<std::string> texts;
  Values(bulk.table, rows, texts);
  const std::vector<std::string_view> values(texts.begin(), texts.end());
  bulk.session->EditColumn(StepKind::Replacement, kTranslated, rows, values);
  {
    auto group = single.session->Bulk(StepKind::Replacement);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(single.table.MoveToRow(rows[i]));
      single.table.BeginEdit();
      single.table.SetFieldText("Translated", values[i]);
      single.table.PostRow();
    }
  }
  EXPECT_EQ(Rows(bulk.table), Rows(single.table));
  ASSERT_EQ(bulk.session->History().DoneCount(), 1u);
  EXPECT_TRUE(bulk.session->History().LastDone() == single.session->History().LastDone());
}

TEST_F(ColumnStepTest, ARunStoppedAfterTheStepReplaysItAndUndoAndRedoTakeItWhole) {
  Write(6000);  // a step of more than a megabyte: written on the worker
  std::vector<std::string> start, after;
  {
    Run run(TablePath());
    start = Rows(run.table);
    std::vector<RowId> rows;
    std::vector<std::string> texts;
    Values(run.table, rows, texts);
    for (std::string& text : texts) text += std::string(200, 'y');
    const std::vector<std::string_view> values(texts.begin(), texts.end());
    run.session->EditColumn(StepKind::Replacement, kTranslated, rows, values);
    run.session->WaitForRecords();  // what the window waits for before it says the step is done
    EXPECT_TRUE(run.session->Trouble().empty()) << run.session->Trouble();
    after = Rows(run.table);
    ASSERT_NE(after, start);
  }  // no close: the journal stays
  Run again(TablePath());
  EXPECT_EQ(again.note, "Recovered 1 change of a run that did not close");
  EXPECT_EQ(Rows(again.table), after);
  EXPECT_EQ(again.session->Undo({}).rfind("Undone: replacement in ", 0), 0u);
  EXPECT_EQ(Rows(again.table), start);
  again.session->Redo({});
  EXPECT_EQ(Rows(again.table), after);
}

TEST_F(ColumnStepTest, TheExtraFieldIsToldOnceAndItsCellsGoWithTheStep) {
  Write(8);
  Run run(TablePath());
  Extra extra;
  run.session->SetExtraField(&extra);
  const std::vector<RowId> rows{1, 2, 4};
  const std::vector<std::string_view> values{"eins", "zwei", "vier"};
  auto key = [&](RowId row) {
    return std::string(*run.table.Rows().Get(row, 0)) + "/" + std::string(*run.table.Rows().Get(row, 1));
  };
  run.session->EditColumn(StepKind::Replacement, kTranslated, rows, values);
  EXPECT_EQ(extra.told, 1);
  // Rows 1 and 4 (indexes 0 and 2) carried the extra field: undo gives back its value
  // before, last row first; redo the value after.
  run.session->Undo({});
  EXPECT_EQ(extra.set, (std::vector<std::string>{key(4) + "=-", key(1) + "=-"}));
  extra.set.clear();
  run.session->Redo({});
  EXPECT_EQ(extra.set, (std::vector<std::string>{key(1) + "=made against 1", key(4) + "=made against 4"}));
  run.session->SetExtraField(nullptr);
}

}  // namespace
}  // namespace editor::journal
