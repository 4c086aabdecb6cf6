// The units texts are cut into, how alike texts are, and near repeats adapted.
#include <gtest/gtest.h>

#include "editor/memory/adaptation.h"
#include "editor/memory/similarity.h"
#include "editor/memory/tokens.h"
#include "editor/memory/translation_memory.h"

namespace editor::memory {
namespace {

std::string Keys(std::string_view text) {
  std::string keys;
  for (const Token& token : Tokenize(text).tokens) keys += (keys.empty() ? "" : "|") + token.key;
  return keys;
}

TEST(Tokens, PlaceablesAccceleratorsAndEntitiesAreUnits) {
  const struct {
    const char* text;
    const char* keys;
  } cases[] = {
      {"Export to PDF", "Export|to|PDF"},
      {"&amp;Open...", "Open|..."},
      {"Sa&amp;ve as", "Save|as"},
      {"Page %d of %0:s", "Page|%d|of|%0:s"},
      {"100%% done", "100|%%|done"},
      {"%*.*f wide", "%*.*f|wide"},
      {"One&#10;Two&#xA;", "One|\n|Two|\n"},
      {"Say &quot;hi&quot;", "Say|\"|hi|\""},
      {"Fish &amp;&amp; chips", "Fish|&|chips"},
      {"打开(&amp;O)...", "打|开|..."},
      {"打开（&amp;O）", "打|开"},
      {"Wait…", "Wait|..."},
      {"don't stop", "don't|stop"},
      {"a & b", "a|&|b"},
      {"", ""},
      {"\xFF\xFE bytes", "\xFF|\xFE|bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys(c.text), c.keys) << c.text;
}

TEST(Tokens, TheAcceleratorAndTheSpansOfWords) {
  const TokenizedText text = Tokenize("Sa&amp;ve %s");
  EXPECT_EQ(text.accelerator.letter, U'v');
  ASSERT_EQ(text.tokens.size(), 2u);
  EXPECT_EQ(text.tokens[0].begin, 0u);
  EXPECT_EQ(text.tokens[0].end, 9u);
  EXPECT_EQ(text.tokens[1].kind, TokenKind::Placeable);
  const TokenizedText first = Tokenize("&amp;Open");
  EXPECT_EQ(first.tokens[0].begin, 0u);  // the word's span takes its accelerator in
  const TokenizedText bracketed = Tokenize("打开(&amp;O)");
  EXPECT_TRUE(bracketed.accelerator.bracketed);
  EXPECT_EQ(bracketed.accelerator.letter, U'O');
}

int PercentOfTexts(std::string_view a, std::string_view b) {
  TranslationMemory memory;
  memory.Add(b, "x", {});
  const auto found = memory.FullScanSuggestions({a, 1, 1});
  return found.empty() ? 0 : found[0].percent;
}

TEST(Similarity, PercentOverUnits) {
  const struct {
    const char* a;
    const char* b;
    int percent;
  } cases[] = {
      {"Export to PDF", "Export to PDF", 100},
      {"Export to PDF", "Export to HTML", 66},
      {"Distance from the left edge of the band", "Distance from the top edge of the band", 87},
      {"Page %d of %d", "Page %s of %d", 75},          // a Format item is one unit...
      {"Page %d of %d", "Page %0:d of %d", 75},
      {"Page &#10;of", "Page &#xA;of", 99},             // ...so is a line break, however written
      {"&amp;Open", "O&amp;pen", 99},                   // the accelerator is no unit
      {"Delete record", "Delete the record", 66},
      {"Export", "Import", 0},
      {"Gespeichert", "Gespeichert werden", 50},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentOfTexts(c.a, c.b), c.percent) << c.a << " / " << c.b;
}

TEST(Similarity, DistanceAndDifferingUnits) {
  const std::vector<TokenId> a = {1, 2, 3, 4}, b = {1, 5, 3};
  EXPECT_EQ(UnitDistance(a, b), 2u);
  EXPECT_EQ(UnitDistance(b, a), 2u);
  EXPECT_EQ(UnitDistance({}, b), 3u);
  const DifferingUnits differing = DifferingUnitsOf(a, b);
  EXPECT_EQ(differing.inA, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(differing.inB, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(PercentOf(0, 0, 0), 100);
}

TEST(Adaptation, NearRepeatsTakeTheNewOriginalsAcceleratorMarkAndBrackets) {
  const struct {
    const char* newOriginal;
    const char* matched;
    const char* translation;
    const char* adapted;
  } cases[] = {
      // The accelerator onto the same letter, a word's first preferred.
      {"E&amp;xport", "&amp;Export", "&amp;Exportieren", "E&amp;xportieren"},
      {"&amp;Close", "C&amp;lose", "Schlie&amp;ßen", "S&amp;chließen"},  // not a word start: the same letter
      {"Sa&amp;ve", "&amp;Save", "&amp;Speichern", "&amp;Speichern"},  // no "v": where it was
      {"&amp;Print", "Print", "Drucken", "&amp;Drucken"},                // none before: the first letter
      {"&amp;Open", "Open", "Öffnen", "&amp;Öffnen"},
      {"&amp;Open", "O&amp;pen", "打开(&amp;P)", "打开(&amp;O)"},
      {"Open", "&amp;Open", "打开(&amp;O)", "打开"},
      {"Open", "&amp;Open", "&amp;Ouvrir", "Ouvrir"},
      {"&amp;Zoom", "Zoom", "缩放", "缩放(&amp;Z)"},
      // The closing mark as the new original has it, full-width in Chinese.
      {"Name:", "Name", "名称", "名称："},
      {"Save as...", "Save as", "Speichern unter", "Speichern unter..."},
      {"Name", "Name:", "Nom :", "Nom "},
      {"Done.", "Done", "完成", "完成。"},
      {"&amp;Open...", "Open", "打开", "打开(&amp;O)..."},
      // The translator's own mark stays when the originals agree on it.
      {"&amp;Export...", "Export...", "导出…", "导出(&amp;E)…"},
      // Brackets around the whole text.
      {"(none)", "none", "keine", "(keine)"},
      {"(none)", "none", "无", "（无）"},
      {"none", "(none)", "（无）", "无"},
      {"(&amp;none)", "n&amp;one", "kei&amp;ne", "(kei&amp;ne)"},  // brackets and accelerator at once
      {"(&amp;Zoom)", "Zo&amp;om", "Ver&amp;größern", "(Ver&amp;größern)"},  // no "z": kept where it was
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoreOf(c.newOriginal, Tokenize(c.newOriginal).accelerator),
              CoreOf(c.matched, Tokenize(c.matched).accelerator))
        << c.newOriginal;
    EXPECT_EQ(Adapt(c.newOriginal, c.matched, c.translation), c.adapted) << c.newOriginal << " from " << c.matched;
  }
}

}  // namespace
}  // namespace editor::memory
