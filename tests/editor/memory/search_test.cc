// The memory's suggestions: ranks, origins, adapted translations, the differing
// words, and a seeded search against the full scan over many memories.
#include <gtest/gtest.h>

#include <random>

#include "editor/memory/pretranslation.h"
#include "editor/memory/translation_memory.h"

namespace editor::memory {
namespace {

// Joins the stretches of text that the spans cover, with a bar between them, so that a test can
// compare differing words as one string. A span's end is excluded, so its length is end minus
// begin.
std::string Cut(const std::string& text, const std::vector<Span>& spans) {
  std::string out;
  for (const Span& span : spans) out += (out.empty() ? "" : "|") + text.substr(span.begin, span.end - span.begin);
  return out;
}

TEST(Suggestions, ExactThenAdaptedThenFuzzyWithTheirOrigins) {
  TranslationMemory memory;
  memory.Add("Export to HTML", "Nach HTML exportieren", {"vltrcExports", "expHtml"});
  memory.Add("&amp;Export to PDF...", "Nach PDF &amp;exportieren...", {"vltrcExports", "expPdfMenu"});
  memory.Add("Export to PDF", "Als PDF exportieren", {"vltrcExports", "expPdf"});
  memory.Add("Export to PDF", "Nach PDF exportieren", {"vltrcExports", "expPdf2"});
  memory.Add("Export to PDF", "Nach PDF exportieren", {"glossary.tmx", ""});
  memory.Add("Import", "Importieren", {"vltrcClass", "clsImport"});
  // "Export to PDF" was added three times with two translations, so it counts as one original and
  // two pairs; a second origin adds no pair. With the three other originals that makes 4 and 5.
  EXPECT_EQ(memory.OriginalCount(), 4u);
  EXPECT_EQ(memory.PairCount(), 5u);

  // "Import" shares no word with the query and drops out, which leaves two exact matches, one
  // adapted and one fuzzy.
  const std::vector<Suggestion> found = memory.Suggestions("Export to PDF");
  ASSERT_EQ(found.size(), 4u);
  // The translation met twice comes first.
  EXPECT_EQ(found[0].kind, MatchKind::Exact);
  EXPECT_EQ(found[0].percent, 100);
  EXPECT_EQ(found[0].translation, "Nach PDF exportieren");
  EXPECT_EQ(found[0].origins, (std::vector<Origin>{{"vltrcExports", "expPdf2"}, {"glossary.tmx", ""}}));
  EXPECT_EQ(found[1].translation, "Als PDF exportieren");
  EXPECT_TRUE(found[2].Adapted());
  EXPECT_EQ(found[2].percent, 99);
  // The stored text is kept beside the adapted one. The query has neither an accelerator nor
  // closing dots, so the adapted translation loses both.
  EXPECT_EQ(found[2].memoryTranslation, "Nach PDF &amp;exportieren...");
  EXPECT_EQ(found[2].translation, "Nach PDF exportieren");
  EXPECT_EQ(found[3].kind, MatchKind::Fuzzy);
  // One of three words differs, and two thirds rounded down give 66.
  EXPECT_EQ(found[3].percent, 66);
  EXPECT_EQ(Cut(found[3].original, found[3].differingInOriginal), "HTML");
  EXPECT_EQ(Cut("Export to PDF", found[3].differingInQuery), "PDF");

  // The current row's own pair is no suggestion for it; one met elsewhere too is.
  const Origin own{"vltrcExports", "expPdf"};
  // The query's values are the original, the limit, the least percent and the origin to skip. "Als
  // PDF exportieren" has expPdf as its only origin, so it goes and 4 suggestions become 3.
  const std::vector<Suggestion> others = memory.Suggestions({"Export to PDF", 5, 50, &own});
  ASSERT_EQ(others.size(), 3u);
  EXPECT_EQ(others[0].translation, "Nach PDF exportieren");
  EXPECT_TRUE(others[1].Adapted());

  EXPECT_EQ(memory.Suggestions("Export to PDF", 2).size(), 2u);

  // A string translated anew takes its old pair off; one met elsewhere stays.
  memory.Remove("Export to PDF", "Als PDF exportieren", {"vltrcExports", "expPdf"});
  // Remove takes off one origin. This pair still has glossary.tmx, so it stays the exact match,
  // while the pair above lost its only origin and is gone.
  memory.Remove("Export to PDF", "Nach PDF exportieren", {"vltrcExports", "expPdf2"});
  const std::vector<Suggestion> left = memory.Suggestions({"Export to PDF", 5, 50});
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].origins, (std::vector<Origin>{{"glossary.tmx", ""}}));
  EXPECT_TRUE(left[1].Adapted());
  EXPECT_EQ(memory.FullScanSuggestions({"Export to PDF", 5, 50}).size(), 3u);
  EXPECT_TRUE(memory.Suggestions("Something else entirely").empty());
  EXPECT_TRUE(memory.Suggestions("").empty());
}

TEST(Suggestions, AUnitMetMoreThan255TimesIsStillFound) {
  TranslationMemory memory;
  std::string many;
  for (int i = 0; i < 300; ++i) many += "la ";
  memory.Add(many + "x", "t", {});
  // Both texts have 301 units and differ in the last one, so 300 of 301 are alike, 99 percent when
  // rounded down. The 300 repeats of one unit are more than an eight-bit count can hold.
  const std::string query = many + "y";
  const std::vector<Suggestion> found = memory.Suggestions({query, 5, 90});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].percent, 99);
  EXPECT_EQ(memory.FullScanSuggestions({query, 5, 90}).size(), 1u);
}

TEST(Suggestions, TheDifferingWordsOfAFormatItemAndAnAccelerator) {
  TranslationMemory memory;
  memory.Add("Page %d of %s", "x", {});
  const std::vector<Suggestion> found = memory.Suggestions("Page %d of %d");
  ASSERT_EQ(found.size(), 1u);
  // One of four units differs. The format item counts as a single unit, so the span checked below
  // takes in its percent sign as well.
  EXPECT_EQ(found[0].percent, 75);
  EXPECT_EQ(Cut(found[0].original, found[0].differingInOriginal), "%s");
  EXPECT_EQ(Cut("Page %d of %d", found[0].differingInQuery), "%d");
}

// Random memories of few words, so that many originals tie and near repeats
// abound: the search finds what the full scan finds, match for match.
TEST(Suggestions, TheSearchGivesTheFullScansResults) {
  const char* words[] = {"Export", "to", "PDF", "HTML", "the", "page", "band", "&amp;Open", "%d", "%s", "of",
                         "left", "top", "edge", "Save", "as", "...", ":", "(", ")", "打开", "&#10;"};
  // The seed is fixed, so a failing round comes back when the same build runs again.
  std::mt19937 random(23);
  auto text = [&] {
    std::string out;
    const std::size_t count = 1 + random() % 7;
    for (std::size_t i = 0; i < count; ++i) out += (out.empty() ? "" : " ") + std::string(words[random() % std::size(words)]);
    return out;
  };
  for (int round = 0; round < 20; ++round) {
    TranslationMemory memory;
    const int size = 50 + static_cast<int>(random() % 400);
    // With only three translations, equal pairs can recur under several origins, while the loop
    // index keeps the origins themselves distinct.
    for (int i = 0; i < size; ++i) memory.Add(text(), "t" + std::to_string(random() % 3), {"f", std::to_string(i)});
    for (int query = 0; query < 50; ++query) {
      const std::string original = text();
      // The number is below size, so the skipped origin is one that was really added.
      const Origin skip{"f", std::to_string(random() % size)};
      // The queries vary what could make the two searches part: a usual limit and threshold, a
      // limit of 1 to 8 with nearly no threshold, and a high threshold with an origin skipped.
      for (const SuggestionQuery& q : {SuggestionQuery{original, 5, 50}, SuggestionQuery{original, 1 + random() % 8, 1},
                                       SuggestionQuery{original, 5, 80, &skip}}) {
        const std::vector<Suggestion> fast = memory.Suggestions(q), full = memory.FullScanSuggestions(q);
        // A difference in size has to end the test here, because the loop below indexes both lists
        // by the length of the first. It compares place by place, so ties must come in the same
        // order too.
        ASSERT_EQ(fast.size(), full.size()) << original;
        for (std::size_t i = 0; i < fast.size(); ++i) {
          EXPECT_EQ(fast[i].original, full[i].original) << original;
          EXPECT_EQ(fast[i].translation, full[i].translation) << original;
          EXPECT_EQ(fast[i].percent, full[i].percent) << original;
        }
      }
    }
  }
}

TEST(Pretranslation, ExactAndAdaptedAlwaysFuzzyOnlyAtTheThreshold) {
  TranslationMemory memory;
  memory.Add("&amp;Open", "&amp;Öffnen", {"vltrcDesgn", "dsgOpen"});
  memory.Add("Distance from the left edge", "Abstand vom linken Rand", {"vltrcInsp", "insLeft"});
  const std::vector<std::string> originals = {"&amp;Open", "Open...", "Distance from the top edge", "Nothing", ""};
  // Without a threshold no fuzzy match is filled in. Only "&amp;Open" and "Open..." get a fill,
  // and index tells which original each belongs to.
  std::vector<Fill> fills = Pretranslate(memory, originals, {});
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].index, 0u);
  EXPECT_EQ(fills[0].kind, MatchKind::Exact);
  EXPECT_EQ(fills[1].translation, "Öffnen...");
  EXPECT_EQ(fills[1].origin, (Origin{"vltrcDesgn", "dsgOpen"}));
  // "Distance from the top edge" differs from the stored text in one of five words, which is 80
  // percent. A threshold of 80 still takes it, and 81 below does not.
  fills = Pretranslate(memory, originals, {80, 2});
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[2].kind, MatchKind::Fuzzy);
  EXPECT_EQ(fills[2].percent, 80);
  EXPECT_EQ(fills[2].matchedOriginal, "Distance from the left edge");
  EXPECT_EQ(Pretranslate(memory, originals, {81, 2}).size(), 2u);
}

}  // namespace
}  // namespace editor::memory

#include "editor/memory/pair_memory.h"
#include "table_rows.h"

namespace editor::memory {
namespace {

TEST(PairMemory, TheTablesTranslatedRowsWithTheirPlaces) {
  TResourceTable table;
  table.CreateEmpty();
  const auto insert = [&](const char* file, const char* id, const char* original, const char* translated) {
    InsertRow(table, file, id, original, translated);
  };
  insert("vltrcClass", "clsOK", "OK", "确定");
  insert("vltrcClass", "clsNew", "New", nullptr);
  insert("vltrcInsp", "insOld", nullptr, "旧");
  TranslationMemory memory;
  // A row needs both an original and a translation to give a pair, so only the first of the three
  // rows counts.
  AddTableRows(memory, table);
  EXPECT_EQ(memory.PairCount(), 1u);
  EXPECT_EQ(memory.Suggestions("OK").at(0).origins, (std::vector<Origin>{{"vltrcClass", "clsOK"}}));
}

}  // namespace
}  // namespace editor::memory
