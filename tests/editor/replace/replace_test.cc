// Search and replace over a working table: the preview of every change with what
// it breaks, the Original searched read-only, the rows in view or all, and the
// changes applied as one step that undo takes back whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "../table/table_test_support.h"
#include "editor/journal/journal_session.h"
#include "editor/replace/replace_apply.h"
#include "editor/replace/replace_preview.h"
#include "text/code_page.h"

namespace editor::replace {
namespace {

using testing::InsertRow;

// Each test gets a fresh table of seven rows in two resource files, and the expected counts rest
// on them: five translations hold "Datei" (open, save, delete, exists, files), one is null and one
// is "Nichts". A test makes a preview, which leaves the table as it was, then hands its changes to
// ApplyReplacements and reads the rows back. Adding a row with "Datei", or changing one of these
// texts, shifts the counts in nearly every test below.
class ReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.CreateEmpty();
    InsertRow(table, "f", "open", "&amp;Open file", "Datei &amp;&#246;ffnen");
    InsertRow(table, "f", "save", "Save &amp;file", "&amp;Datei speichern");
    InsertRow(table, "f", "delete", "Delete %s?", "Datei %s l\xC3\xB6schen?");
    InsertRow(table, "f", "exists", "The file exists.&#13;&#10;Replace it?", "Die Datei existiert.&#10;Ersetzen?");
    InsertRow(table, "g", "files", "Files", "Dateien");
    // The null translation gives a row that a search can hit in its Original but that has no text
    // to replace.
    InsertRow(table, "g", "empty", "File", std::nullopt);
    InsertRow(table, "g", "nofile", "Nothing", "Nichts");
  }

  // Looks up by id alone, which works because the ids are unique across f and g. The pointer goes
  // into preview.changes, so it must not outlive that preview or a new value assigned to it; null
  // means the row has no change.
  const Change* ChangeOf(const Preview& preview, const std::string& id) {
    auto found = std::find_if(preview.changes.begin(), preview.changes.end(),
                              [&](const Change& change) { return TextsOf(table, change.row).resId == id; });
    return found == preview.changes.end() ? nullptr : &*found;
  }

  // Moves the table to the row it reads, so a check on the current row has to come before a call
  // to this. A missing row fails the test without stopping it.
  std::string Translated(const char* file, const char* id) {
    EXPECT_TRUE(table.FindRow(file, id));
    return table.FieldText("Translated");
  }

  TResourceTable table;
};

TEST_F(ReplaceTest, ThePreviewShowsEveryChangeInPlainTextStoredAsSaveWritesIt) {
  const Preview preview = PreviewReplace(table, TextSearch({"datei", false, false}), "Akte & Co", Scope::AllRows);
  ASSERT_EQ(preview.changes.size(), 5u);
  // The match is on plain text and the replacement's own "&" is stored as "&amp;". In "Dateien"
  // only the first five characters match, so "Akte & Co" is followed by the left-over "en".
  const struct {
    const char* id;
    const char* after;
  } expected[] = {
      {"open", "Akte &amp; Co &amp;&#246;ffnen"},   // the untouched reference keeps its spelling
      {"save", "&amp;Akte &amp; Co speichern"},
      {"delete", "Akte &amp; Co %s l\xC3\xB6schen?"},
      {"exists", "Die Akte &amp; Co existiert.&#10;Ersetzen?"},  // its own line break kept
      {"files", "Akte &amp; Coen"},
  };
  for (const auto& e : expected) {
    const Change* change = ChangeOf(preview, e.id);
    ASSERT_NE(change, nullptr) << e.id;
    EXPECT_EQ(change->after, e.after) << e.id;
    EXPECT_EQ(change->replacements, 1u);
    EXPECT_TRUE(change->broken.empty()) << e.id;
    EXPECT_EQ(change->refusal, "") << e.id;
  }
  // The loop has asserted that "open" has a change, so the pointer is not null here.
  const RowTexts texts = TextsOf(table, ChangeOf(preview, "open")->row);
  EXPECT_EQ(texts.translated, "Datei &amp;&#246;ffnen");
  EXPECT_EQ(texts.original, "&amp;Open file");
  EXPECT_EQ(texts.resFile, "f");
  // Nothing changed yet.
  EXPECT_EQ(Translated("f", "open"), "Datei &amp;&#246;ffnen");
}

TEST_F(ReplaceTest, TheOriginalIsSearchedReadOnly) {
  const Preview preview = PreviewReplace(table, TextSearch({"file", false, false}), "x", Scope::AllRows);
  std::vector<std::string> ids;
  for (const OriginalHit& hit : preview.inOriginal) ids.push_back(std::string(TextsOf(table, hit.row).resId));
  EXPECT_EQ(ids, (std::vector<std::string>{"exists", "open", "save", "empty", "files"}));  // the view's order
  // Offsets count in the plain text, with the end exclusive: "&" is 0, "Open" 1 to 4, the space 5,
  // so "file" is 6 to 10. In the stored "&amp;Open file" it would start at 10.
  EXPECT_EQ(preview.inOriginal[1].matches, (std::vector<Match>{{6, 10}}));  // in "&Open file"
  EXPECT_TRUE(preview.changes.empty());
}

TEST_F(ReplaceTest, AReplacementThatBreaksACheckOrCannotBeStoredIsFlagged) {
  // Only "save" has "&" directly before "Datei". Its Original keeps an accelerator, which the new
  // translation loses.
  Preview preview = PreviewReplace(table, TextSearch({"&Datei", false, true}), "Datei", Scope::AllRows);
  ASSERT_EQ(preview.changes.size(), 1u);
  ASSERT_EQ(preview.changes[0].broken.size(), 1u);
  EXPECT_EQ(preview.changes[0].broken[0].kind, checks::CheckKind::Accelerator);

  preview = PreviewReplace(table, TextSearch({"%s", false, true}), "%d", Scope::AllRows);
  ASSERT_EQ(preview.changes.size(), 1u);
  ASSERT_EQ(preview.changes[0].broken.size(), 1u);
  EXPECT_EQ(preview.changes[0].broken[0].kind, checks::CheckKind::Format);
  EXPECT_EQ(preview.changes[0].broken[0].severity, checks::Severity::Error);

  // A finding the text had already is not the replacement's doing.
  InsertRow(table, "h", "had", "Page %d", "Seite %s von x");
  preview = PreviewReplace(table, TextSearch({" von x", false, true}), "", Scope::AllRows);
  ASSERT_EQ(preview.changes.size(), 1u);
  // After the change "%s" still stands against the Original's "%d", yet broken stays empty because
  // it lists only findings that the replacement adds.
  EXPECT_TRUE(preview.changes[0].broken.empty());

  preview = PreviewReplace(table, TextSearch({"Nichts", false, true}), std::string(260, 'n'), Scope::AllRows);
  // A change that cannot be stored is still listed, with its reason in refusal; applying counts it
  // as refused and leaves the row's text alone.
  ASSERT_EQ(preview.changes.size(), 1u);
  EXPECT_EQ(preview.changes[0].refusal, "the new text takes 260 bytes of a field of 250");
  ApplyOutcome outcome = ApplyReplacements(table, preview.changes);
  EXPECT_EQ(outcome.applied, 0u);
  EXPECT_EQ(outcome.refused, 1u);
  EXPECT_EQ(Translated("g", "nofile"), "Nichts");

  // Under a code page without the character, the text would come out as "?".
  text::ScopedCodePage codePage("CP1252");
  preview = PreviewReplace(table, TextSearch({"Nichts", false, true}), "\xE4\xB8\xAD", Scope::AllRows);
  ASSERT_EQ(preview.changes.size(), 1u);
  EXPECT_EQ(preview.changes[0].refusal, "the code page CP1252 has not every character of the new text");
  preview = PreviewReplace(table, TextSearch({"Nichts", false, true}), "Gr\xC3\xBC\xC3\x9F" "e", Scope::AllRows);
  EXPECT_EQ(preview.changes[0].refusal, "");
  outcome = ApplyReplacements(table, preview.changes);
  EXPECT_EQ(outcome.applied, 1u);
  // Under CP1252 the two letters are one byte each, FC and DF, not the two-byte UTF-8 sequences
  // given to the preview. The literal is split so that the "e" is not read as part of the hex
  // escape.
  EXPECT_EQ(Translated("g", "nofile"), "Gr\xFC\xDF" "e");  // as Text in the code page
}

TEST_F(ReplaceTest, RowsInViewOrAllRows) {
  table.SetFilter("ResFile='g'");
  table.SetFiltered(true);
  const TextSearch search({"datei", false, false});
  Preview preview = PreviewReplace(table, search, "Akte", Scope::RowsInView);
  ASSERT_EQ(preview.changes.size(), 1u);
  EXPECT_EQ(TextsOf(table, preview.changes[0].row).resId, "files");
  preview = PreviewReplace(table, search, "Akte", Scope::AllRows);
  ASSERT_EQ(preview.changes.size(), 5u);
  // Only "files" passes the filter, and it comes first although g sorts after f: here the row in
  // view is listed ahead of the four hidden ones.
  EXPECT_TRUE(preview.changes[0].inView);
  EXPECT_FALSE(preview.changes[1].inView);

  // Hidden rows are reached by lifting the filter, once.
  int reveals = 0;
  // The null history applies the changes without recording a step. The callback runs once for all
  // four hidden rows, not once for each.
  const ApplyOutcome outcome = ApplyReplacements(table, preview.changes, nullptr, [&] {
    ++reveals;
    table.SetFiltered(false);
  });
  EXPECT_EQ(reveals, 1);
  EXPECT_TRUE(outcome.revealed);
  EXPECT_EQ(outcome.applied, 5u);
  EXPECT_EQ(table.FieldText("ResID"), "files");  // the first row changed is current
}

TEST_F(ReplaceTest, AllChangesAreOneStepThatUndoTakesBackWhole) {
  testing::ScratchFolder folder;
  journal::JournalSession session(table, folder.Path("Parlivo.XML"));
  // A pending edit is posted as a step of its own first.
  ASSERT_TRUE(table.FindRow("g", "nofile"));
  table.BeginEdit();
  // Left without PostRow on purpose, so that the edit is still pending when the replacement
  // starts.
  table.SetFieldText("Translated", "Nichts da");

  const Preview preview = PreviewReplace(table, TextSearch({"Datei", false, true}), "Akte", Scope::AllRows);
  const ApplyOutcome outcome = ApplyReplacements(table, preview.changes, &session);
  EXPECT_EQ(outcome.applied, 5u);
  // One step for the pending edit and one for all five replacements together.
  EXPECT_EQ(session.History().DoneCount(), 2u);
  journal::StepReader step;
  ASSERT_TRUE(step.Open(session.History().LastDone()));
  EXPECT_EQ(journal::DescribeStep(step), "replacement in 5 texts");
  EXPECT_EQ(Translated("f", "save"), "&amp;Akte speichern");

  session.Undo({});
  EXPECT_EQ(Translated("f", "save"), "&amp;Datei speichern");
  EXPECT_EQ(Translated("g", "files"), "Dateien");
  // A single Undo takes back the replacement only; the edit posted before it is an earlier step
  // and stays.
  EXPECT_EQ(Translated("g", "nofile"), "Nichts da");
  session.Redo({});
  EXPECT_EQ(Translated("g", "files"), "Akteen");
}

TEST_F(ReplaceTest, ChangesReachTheirRowsWhenTheOrderIsByTheTextTheyChange) {
  // With Translated leading the index, each applied change can move its row: "Dateien" becomes
  // "Ablageen" and sorts earlier. Rows reached by their position in the view could then be skipped
  // or hit twice.
  table.SetIndexFieldNames("Translated;ResFile;ResId");
  const Preview preview = PreviewReplace(table, TextSearch({"Datei", false, true}), "Ablage", Scope::RowsInView);
  ASSERT_EQ(preview.changes.size(), 5u);
  EXPECT_EQ(ApplyReplacements(table, preview.changes).applied, 5u);
  for (const char* id : {"open", "save", "delete", "exists"}) EXPECT_NE(Translated("f", id).find("Ablage"), std::string::npos);
  EXPECT_EQ(Translated("g", "files"), "Ablageen");
}

TEST_F(ReplaceTest, ARowChangedOrRemovedSinceThePreviewIsLeftAlone) {
  const Preview preview = PreviewReplace(table, TextSearch({"Datei", false, true}), "Akte", Scope::AllRows);
  ASSERT_TRUE(table.FindRow("f", "open"));
  table.BeginEdit();
  table.SetFieldText("Translated", "Datei neu");
  table.PostRow();
  ASSERT_TRUE(table.FindRow("f", "delete"));
  table.DeleteRow();
  const ApplyOutcome outcome = ApplyReplacements(table, preview.changes);
  // The five changes split into three applied, one changed and one missing. "Datei neu" still
  // contains the pattern, but it is no longer the text that was previewed, so the row is left as
  // it is.
  EXPECT_EQ(outcome.applied, 3u);
  EXPECT_EQ(outcome.changedMeanwhile, 1u);
  EXPECT_EQ(outcome.missing, 1u);
  EXPECT_EQ(Translated("f", "open"), "Datei neu");
}

}  // namespace
}  // namespace editor::replace
