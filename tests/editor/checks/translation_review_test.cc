// The review over the working table: counts that follow edits, the current row as
// it stands on screen, jumps, and the "rows to review" condition.
#include "editor/checks/translation_review.h"

#include <gtest/gtest.h>

#include "check_cases.h"

namespace editor::checks {
namespace {

// Runs a TranslationReview over a small table and checks that its counts, findings and jumps
// follow what happens to the rows. SetUp inserts five rows before it builds the review, so each
// test starts from Progress {5, 4, 1, 1, 1}: rows, translated, untranslated, errors, warnings. An
// untranslated row has a warning as its finding but is counted apart from the warnings. Tests
// change rows through Edit, or hand the review a text with SetTyped, and then ask it again.
class TranslationReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.CreateEmpty();
    Insert("a", "Close", "Schließen");
    Insert("b", "Page %d", std::nullopt);          // untranslated
    Insert("c", "Open...", "Öffnen");              // a warning
    Insert("d", "Page %d of %d", "Seite %d");      // an error
    Insert("e", "Help", "Hilfe");
    table.MoveToFirst();
    review = std::make_unique<TranslationReview>(table);
    review->SetOnChange([this] { ++changes; });
  }

  void Insert(const char* id, const char* original, std::optional<std::string> translated) {
    table.BeginInsert();
    table.SetFieldText("ResFile", "vltrcClass");
    table.SetFieldText("ResID", id);
    table.SetFieldText("Original", original);
    if (translated) table.SetFieldText("Translated", *translated);
    table.PostRow();
  }

  // ASSERT_TRUE returns from Edit alone: a row that is not found is recorded as a failure, but the
  // calling test goes on.
  void Edit(const char* id, const char* translated) {
    ASSERT_TRUE(table.FindRow("vltrcClass", id));
    table.BeginEdit();
    table.SetFieldText("Translated", translated);
    table.PostRow();
  }

  TResourceTable table;
  // Declared after the table it is built on, so it is destroyed first.
  std::unique_ptr<TranslationReview> review;
  int changes = 0;
};

TEST_F(TranslationReviewTest, CountsFollowPostsAndFilters) {
  EXPECT_EQ(review->ViewProgress(), (Progress{5, 4, 1, 1, 1}));
  Edit("d", "Seite %d von %d");
  EXPECT_EQ(review->ViewProgress(), (Progress{5, 4, 1, 0, 1}));
  Edit("b", "Seite %d");
  EXPECT_EQ(review->ViewProgress(), (Progress{5, 5, 0, 0, 1}));
  EXPECT_GT(changes, 0);
  table.SetFilter("ResID='c' OR ResID='e'");
  table.SetFiltered(true);
  // Only c and e pass the filter, and c brings the one warning; TableProgress goes on counting all
  // five rows.
  EXPECT_EQ(review->ViewProgress(), (Progress{2, 2, 0, 0, 1}));
  EXPECT_EQ(review->TableProgress(), (Progress{5, 5, 0, 0, 1}));
  Edit("c", "Öffnen...");
  EXPECT_EQ(review->ViewProgress(), (Progress{2, 2, 0, 0, 0}));
  EXPECT_EQ(review->TableProgress(), (Progress{5, 5, 0, 0, 0}));
  table.MoveToFirst();
  table.DeleteRow();
  EXPECT_EQ(review->ViewProgress(), (Progress{1, 1, 0, 0, 0}));
  EXPECT_EQ(review->TableProgress(), (Progress{4, 4, 0, 0, 0}));
}

TEST_F(TranslationReviewTest, CountsFollowMovesAndDeletionsAsAFreshCountWould) {
  table.SetIndexFieldNames("Translated;ResFile;ResId");  // a post moves the row
  // Asks for the counts before the edits, so that a count kept from here and not updated would
  // differ from the fresh one below.
  review->ViewProgress();
  Edit("d", "Aaa %d von %d");
  Edit("b", "Zzz");  // a warning now: the format argument dropped is an error
  ASSERT_TRUE(table.FindRow("vltrcClass", "c"));
  table.DeleteRow();
  TranslationReview fresh(table);
  EXPECT_EQ(review->ViewProgress(), fresh.ViewProgress());
  EXPECT_EQ(review->TableProgress(), fresh.TableProgress());
  // a, b, d and e are left: d was mended, the warning went with c, and "Zzz" lacks the %d of "Page
  // %d", which is the one error.
  EXPECT_EQ(review->ViewProgress(), (Progress{4, 4, 0, 1, 0}));
}

TEST_F(TranslationReviewTest, TheCurrentRowCountsAsTypedOrEdited) {
  ASSERT_TRUE(table.FindRow("vltrcClass", "d"));
  review->SetTyped(std::string("Seite %d von %d"));
  EXPECT_TRUE(review->CurrentFindings().empty());
  EXPECT_EQ(review->ViewProgress(), (Progress{5, 4, 1, 0, 1}));
  EXPECT_FALSE(review->SummaryAt(3).errors);
  review->SetTyped(std::string("Seite %s von %d"));
  EXPECT_EQ(Short(review->CurrentFindings()), (std::vector<std::string>{"error format"}));
  review->SetTyped(std::nullopt);
  table.BeginEdit();
  table.SetFieldText("Translated", "");  // a pending edit: shown, not yet posted
  EXPECT_EQ(Short(review->CurrentFindings()), (std::vector<std::string>{"warning untranslated"}));
  // Emptying d moves it from translated to untranslated, and its format error goes, as there is no
  // text left to check.
  EXPECT_EQ(review->ViewProgress(), (Progress{5, 3, 2, 0, 1}));
  table.CancelRow();
  EXPECT_EQ(review->ViewProgress(), (Progress{5, 4, 1, 1, 1}));
  EXPECT_EQ(Short(review->FindingsAt(2)), (std::vector<std::string>{"warning punctuation"}));
  EXPECT_TRUE(review->FindingsAt(99).empty());
}

TEST_F(TranslationReviewTest, JumpsGoRoundAndStopAtWhatTheyAreAskedFor) {
  table.MoveToFirst();  // a
  EXPECT_EQ(review->NextToReview(true, ReviewStop::AnyFinding), std::optional<std::size_t>(1));
  // Backwards from a the search wraps to e, which has no finding, and stops at d, row 3.
  EXPECT_EQ(review->NextToReview(false, ReviewStop::AnyFinding), std::optional<std::size_t>(3));  // round the start
  ASSERT_TRUE(table.FindRow("vltrcClass", "d"));
  EXPECT_EQ(review->NextToReview(true, ReviewStop::AnyFinding), std::optional<std::size_t>(1));   // round the end
  EXPECT_EQ(review->NextToReview(true, ReviewStop::Untranslated), std::optional<std::size_t>(1));
  ASSERT_TRUE(table.FindRow("vltrcClass", "b"));
  EXPECT_EQ(review->NextToReview(true, ReviewStop::Untranslated), std::nullopt);  // the only one is current
  Edit("b", "Seite %d");
  Edit("c", "Öffnen...");
  Edit("d", "Seite %d von %d");
  EXPECT_EQ(review->NextToReview(true, ReviewStop::AnyFinding), std::nullopt);
}

TEST_F(TranslationReviewTest, RowsToReviewFilterTheTableAndOutliveTheReview) {
  TResourceTable::RowCondition condition = review->RowsToReview();
  table.SetRowCondition(condition);
  EXPECT_EQ(table.RowCount(), 3);
  // b, c and d pass: one untranslated, one warning, one error.
  EXPECT_EQ(review->ViewProgress(), (Progress{3, 2, 1, 1, 1}));
  review.reset();
  // The new filter takes b out and leaves c and d, with the review already destroyed: the
  // condition must not depend on it.
  table.SetFilter("ResID<>'b'");
  EXPECT_EQ(table.RowCount(), 2);
}

}  // namespace
}  // namespace editor::checks
