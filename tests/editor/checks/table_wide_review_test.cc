// The review's checks that need the whole table: "inconsistent" among a row's
// findings (information, never a mark), following posted edits, rows added and
// deleted and Originals changed; and the unchanged
// single word of a translation written in another script, decided from the table.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/checks/translation_review.h"

namespace editor::checks {
namespace {

void Insert(TResourceTable& table, const char* id, const char* original, const char* translated) {
  table.BeginInsert();
  table.SetFieldText("ResFile", "vltrcInsp");
  table.SetFieldText("ResID", id);
  table.SetFieldText("Original", original);
  table.SetFieldText("Translated", translated);
  table.PostRow();
}

std::size_t PositionOf(TResourceTable& table, const char* id) {
  EXPECT_TRUE(table.FindRow("vltrcInsp", id)) << id;
  return *table.CurrentPosition();
}

const Finding* FindingOf(const Findings& findings, CheckKind kind) {
  const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == kind; });
  return found == findings.end() ? nullptr : &*found;
}

TEST(TableWideReview, AnOriginalTranslatedTwoWaysIsInformationThatFollowsEdits) {
  TResourceTable table;
  table.CreateEmpty();
  Insert(table, "insPropTop", "Top", "Arriba");
  Insert(table, "insVAlignTop", "Top", "Superior");
  Insert(table, "insPropLeft", "Left", "Izquierda");
  TranslationReview review(table);
  const Findings top = review.FindingsAt(PositionOf(table, "insPropTop"));
  const Finding* inconsistent = FindingOf(top, CheckKind::Inconsistent);
  ASSERT_NE(inconsistent, nullptr);
  EXPECT_EQ(inconsistent->severity, Severity::Information);
  EXPECT_NE(inconsistent->message.find("Superior"), std::string::npos) << inconsistent->message;
  EXPECT_EQ(FindingOf(review.FindingsAt(PositionOf(table, "insPropLeft")), CheckKind::Inconsistent), nullptr);
  EXPECT_FALSE(review.SummaryAt(PositionOf(table, "insPropTop")).NeedsReview());  // no mark, no stop

  // As typed (the pending edit) and as posted.
  PositionOf(table, "insVAlignTop");
  table.BeginEdit();
  table.SetFieldText("Translated", "Alto");
  const Findings asTyped = review.CurrentFindings();
  const Finding* typed = FindingOf(asTyped, CheckKind::Inconsistent);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->message.find("Superior"), std::string::npos) << typed->message;  // the row's own posted text
  table.SetFieldText("Translated", "Arriba");
  EXPECT_EQ(FindingOf(review.CurrentFindings(), CheckKind::Inconsistent), nullptr);
  table.PostRow();
  EXPECT_EQ(FindingOf(review.FindingsAt(PositionOf(table, "insPropTop")), CheckKind::Inconsistent), nullptr);

  // Another row's Original becoming the same, a row added, a row deleted: each
  // counts at once, without the rows counted afresh.
  auto othersOfTop = [&] {
    const Findings findings = review.FindingsAt(PositionOf(table, "insPropTop"));
    const Finding* finding = FindingOf(findings, CheckKind::Inconsistent);
    return finding ? finding->message : std::string();
  };
  PositionOf(table, "insPropLeft");
  table.BeginEdit();
  table.SetFieldText("Original", "Top");
  table.PostRow();
  EXPECT_NE(othersOfTop().find("Izquierda"), std::string::npos) << othersOfTop();
  Insert(table, "insNewTop", "Top", "Oben");
  EXPECT_NE(othersOfTop().find("Oben"), std::string::npos) << othersOfTop();
  PositionOf(table, "insPropLeft");
  table.BeginEdit();
  table.SetFieldText("Original", "Left");
  table.PostRow();
  PositionOf(table, "insNewTop");
  table.DeleteRow();
  EXPECT_EQ(othersOfTop(), "");
}

TEST(TableWideReview, ASingleWordLeftUnchangedCountsWhenTheTranslationsAreInAnotherScript) {
  const struct {
    const char* language;
    const char* translations[3];
    bool unchanged;
  } cases[] = {{"Chinese", {"打开", "保存", "关闭"}, true},
               {"Russian", {"Открыть", "Сохранить", "Закрыть"}, true},
               {"German", {"Öffnen", "Speichern", "Schließen"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    TResourceTable table;
    table.CreateEmpty();
    Insert(table, "insOpen", "Open", c.translations[0]);
    Insert(table, "insSave", "Save", c.translations[1]);
    Insert(table, "insClose", "Close", c.translations[2]);
    Insert(table, "insDelete", "Delete", "Delete");
    Insert(table, "insHtml", "HTML", "HTML");  // an acronym stays as it is
    TranslationReview review(table);
    const Progress progress = review.ViewProgress();  // counts afresh, deciding the script
    EXPECT_EQ(FindingOf(review.FindingsAt(PositionOf(table, "insDelete")), CheckKind::Unchanged) != nullptr,
              c.unchanged);
    EXPECT_EQ(review.SummaryAt(PositionOf(table, "insDelete")).warnings, c.unchanged);
    EXPECT_EQ(progress.withWarnings, c.unchanged ? 1u : 0u);
    EXPECT_EQ(FindingOf(review.FindingsAt(PositionOf(table, "insHtml")), CheckKind::Unchanged), nullptr);
  }
}

}  // namespace
}  // namespace editor::checks
