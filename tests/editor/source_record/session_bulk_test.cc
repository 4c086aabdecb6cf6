// The record of sources told once of a bulk edit of translations (a replace-all):
// against the same edits posted one by one through the table's chain of recorders,
// the step the history keeps (its extra cells included) and what each row is
// recorded as made against come out the same, and undo brings the record back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../table/table_test_support.h"
#include "editor/journal/journal_session.h"
#include "editor/source_record/source_session.h"

namespace editor::sources {
namespace {

constexpr std::size_t kTranslated = 3;

// A table with a history and a record of sources, the translations recorded against
// their Originals, then the Originals of rows 1 and 3 changed since.
struct Editor {
  explicit Editor(const testing::ScratchFolder& folder) {
    table.CreateEmpty();
    for (int i = 0; i < 6; ++i) {
      const std::string n = std::to_string(i);
      testing::InsertRow(table, "vltrcClass", "id" + n, "original " + n,
                         i == 5 ? std::nullopt : std::optional<std::string>("translated " + n));
    }
    journal = std::make_unique<journal::JournalSession>(table, folder.Path("Parlivo.XML"));
    session = std::make_unique<SourceSession>(table);
    session->Attach();
    journal->SetExtraField(session.get());
    std::filesystem::create_directories(folder.Path("Chinese"));
    session->Load(folder.Path(""), "Chinese");
    session->AdoptUnrecorded();
    for (RowId row : {1, 3}) {
      table.MoveToRow(row);
      table.BeginEdit();
      table.SetFieldText("Original", "changed original " + std::to_string(row));
      table.PostRow();
    }
  }
  ~Editor() { journal->SetExtraField(nullptr); }
  std::vector<std::string> MadeAgainst() {
    std::vector<std::string> made;
    for (RowId row = 0; row < table.Rows().SlotCount(); ++row) {
      made.push_back(std::string(session->Rows()->MadeAgainstOf(table.Rows(), row).value_or("-")));
    }
    return made;
  }

  TResourceTable table;
  std::unique_ptr<journal::JournalSession> journal;
  std::unique_ptr<SourceSession> session;
};

TEST(SessionBulkTest, ABulkEditIsRecordedAsTheEditsOneByOneAreAndUndoneWhole) {
  testing::ScratchFolder one, two;
  Editor bulk(one), single(two);
  const std::vector<std::string> before = bulk.MadeAgainst();
  // Rows 1 and 3 become made against their new Originals; an emptied translation and
  // a first one (row 5) as an edit records them.
  const std::vector<RowId> rows{0, 1, 3, 4, 5};
  const std::vector<std::string_view> values{"neu 0", "neu 1", "neu 3", "", "neu 5"};
  bulk.journal->EditColumn(journal::StepKind::Replacement, kTranslated, rows, values);
  {
    auto group = single.journal->Bulk(journal::StepKind::Replacement);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      single.table.MoveToRow(rows[i]);
      single.table.BeginEdit();
      single.table.SetFieldText("Translated", values[i]);
      single.table.PostRow();
    }
  }
  EXPECT_EQ(bulk.MadeAgainst(), single.MadeAgainst());
  EXPECT_EQ(bulk.MadeAgainst()[1], "changed original 1");
  EXPECT_EQ(bulk.MadeAgainst()[5], "original 5");
  EXPECT_TRUE(bulk.journal->History().LastDone() == single.journal->History().LastDone());
  bulk.journal->Undo({});
  EXPECT_EQ(bulk.MadeAgainst(), before);
}

}  // namespace
}  // namespace editor::sources
