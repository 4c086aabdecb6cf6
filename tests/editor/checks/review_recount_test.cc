// The review's recount after a bulk change checks a large table on several threads:
// it must give exactly the counts, summaries and jumps of checking one row at a
// time, whatever rows the table holds and wherever the stretches fall.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/checks/progress.h"
#include "editor/checks/translation_review.h"
#include "editor/logic/suspended_views.h"

namespace editor::checks {
namespace {

struct Pair {
  std::optional<std::string> original;
  std::optional<std::string> translated;
};

// Rows that take each path of the checks: null and empty on either side, entities,
// specifiers, accelerators, blanks, punctuation, unchanged text, CJK text.
const Pair kTricky[] = {
    {"Close", "Schließen"},
    {"Page %d", std::nullopt},
    {"Page %d", ""},
    {std::nullopt, std::nullopt},
    {"", std::nullopt},
    {"", ""},
    {std::nullopt, "Left over"},
    {"", "&lt;b"},
    {"Page %d of %d", "Seite %d"},
    {"%0:s of %1:s", "%1:s von %0:s"},
    {"100%% done", "100%% fertig"},
    {"&amp;Copy", "复制(&amp;C)"},
    {"&amp;Copy", "复制"},
    {"&amp;Copy", "&amp;Ko&amp;pieren"},
    {"Fish &amp;&amp; Chips", "Fisch &amp;&amp; Pommes"},
    {"Line&#10;break", "Zeile Umbruch"},
    {"Say \"hi\"", "Sag \"hallo\""},
    {"A &amp; B", "A & B"},
    {" padded ", "gepolstert"},
    {"one two", "eins  zwei"},
    {"Name:", "名称："},
    {"Open...", "Öffnen"},
    {"Really?", "Wirklich"},
    {"Print report", "Print report"},
    {"OK", "OK"},
};

class ReviewRecountTest : public ::testing::Test {
 protected:
  // Enough rows for the recount to take several threads and many stretches, some
  // removed so that slots lie empty between live rows.
  void SetUp() override {
    table.CreateEmpty();
    {
      SuspendedViews suspended(table);
      for (std::size_t i = 0; i < kRows; ++i) {
        const Pair& pair = kTricky[(i * 7 + i / 97) % std::size(kTricky)];
        table.BeginInsert();
        table.SetFieldText("ResFile", i % 3 ? "vltrcClass" : "vltrcDesgn");
        table.SetFieldText("ResID", "id" + std::to_string(i));
        if (pair.original) table.SetFieldText("Original", *pair.original);
        if (pair.translated) table.SetFieldText("Translated", *pair.translated);
        table.PostRow();
      }
      for (std::size_t i = 1; i <= 50; ++i) {
        table.MoveToPosition(i * 1000);
        table.DeleteRow();
      }
    }
    table.MoveToFirst();
    original = table.FieldIndex("Original");
    translated = table.FieldIndex("Translated");
  }

  // One row at a time through the plain checker, in view order.
  RowSummary OneByOne(std::size_t position) const {
    const StoredText o = table.ViewFieldValue(position, original), t = table.ViewFieldValue(position, translated);
    return Summarize(t, CheckTranslation(o, t));
  }

  Progress CountedOneByOne() const {
    Progress progress;
    for (std::size_t i = 0; i < static_cast<std::size_t>(table.RowCount()); ++i) progress.Add(OneByOne(i));
    return progress;
  }

  void ExpectSameAsOneByOne(TranslationReview& review) {
    EXPECT_EQ(review.ViewProgress(), CountedOneByOne());
    for (std::size_t i = 0; i < static_cast<std::size_t>(table.RowCount()); ++i) {
      ASSERT_EQ(review.SummaryAt(i), OneByOne(i)) << "row " << i;
    }
  }

  static constexpr std::size_t kRows = 100000;
  TResourceTable table;
  std::size_t original = 0, translated = 0;
};

TEST_F(ReviewRecountTest, CountsAndSummariesAreThoseOfOneRowAtATime) {
  TranslationReview review(table);
  ExpectSameAsOneByOne(review);
  EXPECT_EQ(review.TableProgress(), review.ViewProgress());
  std::size_t next = 1;
  while (!OneByOne(next).NeedsReview()) ++next;
  EXPECT_EQ(review.NextToReview(true, ReviewStop::AnyFinding), next);
}

TEST_F(ReviewRecountTest, RecountAfterABulkChangeChecksTheChangedRows) {
  TranslationReview review(table);
  review.ViewProgress();
  // A whole column changed at once, as an import does it: some rows keep their
  // texts (and summaries), the others must be checked again.
  {
    SuspendedViews suspended(table);
    for (std::size_t i = 0; i < static_cast<std::size_t>(table.RowCount()); i += 3) {
      table.MoveToPosition(i);
      table.BeginEdit();
      table.SetFieldText("Translated", i % 2 ? "" : "Seite %d von %s");
      table.PostRow();
    }
  }
  ExpectSameAsOneByOne(review);
}

TEST_F(ReviewRecountTest, FilteredViewCountsOnlyItsRows) {
  TranslationReview review(table);
  review.ViewProgress();
  table.SetFilter("ResFile='vltrcDesgn'");
  table.SetFiltered(true);
  ExpectSameAsOneByOne(review);
  table.SetFiltered(false);
  EXPECT_EQ(review.TableProgress(), CountedOneByOne());
}

}  // namespace
}  // namespace editor::checks
