// The byte form of steps and imports, and the undo history that holds steps in it.
#include "editor/journal/change_record.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor/journal/crc32c.h"
#include "editor/journal/undo_history.h"

namespace editor::journal {
namespace {

Step EditStep(const std::string& id, Value before, Value after) {
  RowChange change;
  change.kind = RowChange::Kind::Edit;
  change.file = "vltrcClass";
  change.id = id;
  change.cells.push_back({3, std::move(before), std::move(after)});
  return Step{StepKind::Edit, {change}};
}

Step MixedStep() {
  Step step = EditStep("clsTitle", std::nullopt, std::string("Titel\0mit NUL", 13));
  RowChange deletion;
  deletion.kind = RowChange::Kind::Deletion;
  deletion.file = "vltrcInsp";
  deletion.id = "ins'Quote";
  deletion.position = 295;
  deletion.values = {"vltrcInsp", "ins'Quote", "", std::nullopt};
  step.changes.push_back(deletion);
  step.kind = StepKind::Changes;
  return step;
}

TEST(ChangeRecordTest, StepsAndImportsComeBackAsTheyWere) {
  const Step step = MixedStep();
  const std::optional<Step> back = DecodeStep(EncodeStep(step));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, step.kind);
  EXPECT_EQ(back->changes, step.changes);

  const ImportRecord import{"German", "Translated", {{"vltrcClass", "<?xml?>\r\n"}, {"vltrcDesgn", std::nullopt}}, true};
  const std::optional<ImportRecord> imported = DecodeImport(EncodeImport(import));
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->language, "German");
  EXPECT_EQ(imported->column, "Translated");
  ASSERT_EQ(imported->files.size(), 2u);
  EXPECT_EQ(imported->files[0].bytes, "<?xml?>\r\n");
  EXPECT_FALSE(imported->files[1].bytes);
  EXPECT_TRUE(imported->emptyColumnFirst);
}

// A record made file by file, each read into it as it goes, is the record of those
// bytes; a read that fails part-way leaves no trace of what it appended, and the
// file reads as unread.
TEST(ChangeRecordTest, AnImportReadFileByFileIsTheRecordOfWhatWasRead) {
  ImportRecord import{"German", "Translated", {}, true};
  ImportEncoder encoder(import, 0);  // no room foreseen: the record grows
  encoder.Add("vltrcClass", std::string_view("<?xml?>\r\n"));
  EXPECT_TRUE(encoder.AddRead("vltrcDesgn", [](std::string& out) { out += std::string(5000, 'd'); }));
  EXPECT_FALSE(encoder.AddRead("vltrcInsp", [](std::string& out) {
    out += "half a file";
    throw std::runtime_error("cannot read on");
  }));
  import.files = {{"vltrcClass", "<?xml?>\r\n"}, {"vltrcDesgn", std::string(5000, 'd')}, {"vltrcInsp", std::nullopt}};
  const std::string made = encoder.Finish();
  EXPECT_EQ(made, EncodeImport(import));
  const std::optional<ImportRecord> back = DecodeImport(made);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->files.size(), 3u);
  EXPECT_EQ(back->files[1].bytes, std::string(5000, 'd'));
  EXPECT_FALSE(back->files[2].bytes);
  EXPECT_TRUE(back->emptyColumnFirst);
}

// The reader gives the changes DecodeStep gives, in any order, through one reused
// change (a value left over from a longer or non-null one never shows through).
TEST(ChangeRecordTest, AStepReadChangeByChangeIsTheDecodedStep) {
  Step step = MixedStep();
  step.changes.push_back(EditStep("clsShort", std::string("a long text before"), std::nullopt).changes[0]);
  const std::string bytes = EncodeStep(step);
  StepReader reader;
  ASSERT_TRUE(reader.Open(bytes));
  EXPECT_EQ(reader.Kind(), step.kind);
  ASSERT_EQ(reader.Count(), step.changes.size());
  RowChange change;
  for (std::size_t i : {2u, 0u, 1u, 2u, 0u}) {
    reader.Read(i, change);
    EXPECT_EQ(change, step.changes[i]) << i;
  }
  EXPECT_EQ(DescribeStep(reader), DescribeStep(step));
  for (std::size_t length = 0; length < bytes.size(); ++length) EXPECT_FALSE(reader.Open(bytes.substr(0, length)));
  EXPECT_FALSE(reader.Open(bytes + "x"));
}

TEST(ChangeRecordTest, DecodingRefusesEveryCutAndTrailingBytes) {
  const std::string step = EncodeStep(MixedStep());
  for (std::size_t length = 0; length < step.size(); ++length) {
    EXPECT_FALSE(DecodeStep(step.substr(0, length))) << length;
  }
  EXPECT_FALSE(DecodeStep(step + "x"));
  const std::string import = EncodeImport({"German", "Original", {{"vltrcClass", "abc"}}});
  for (std::size_t length = 0; length < import.size(); ++length) {
    EXPECT_FALSE(DecodeImport(import.substr(0, length))) << length;
  }
}

TEST(ChangeRecordTest, HugeCountsInDamagedBytesAskForNoMemory) {
  // kind Edit, then a count of 4 billion changes in a record of a few bytes.
  EXPECT_FALSE(DecodeStep(std::string("\x01\xFF\xFF\xFF\xFF\x01", 6)));
  EXPECT_FALSE(DecodeStep(std::string("\x07\x00\x00\x00\x00", 5)));  // no such kind
}

TEST(ChangeRecordTest, DescriptionsNameTheRow) {
  EXPECT_EQ(DescribeStep(EditStep("clsTitle", "a", "b")), "edit of vltrcClass/clsTitle");
  Step copy = EditStep("a", std::nullopt, "x");
  copy.kind = StepKind::CopyIntoBlanks;
  EXPECT_EQ(DescribeStep(copy), "copy of originals into 1 blank");
}

TEST(Crc32cTest, KnownValuesAndContinuation) {
  EXPECT_EQ(Crc32c("123456789"), 0xE3069283u);
  EXPECT_EQ(Crc32c(""), 0u);
  const std::string text(1000, 'q');
  EXPECT_EQ(Crc32c(text.substr(300), Crc32c(text.substr(0, 300))), Crc32c(text));
}

TEST(UndoHistoryTest, UndoRedoAndANewStepDropsWhatWasUndone) {
  UndoHistory history;
  EXPECT_FALSE(history.Undo());
  for (const char* id : {"a", "b", "c"}) history.Push(EditStep(id, "old", "new"));
  EXPECT_EQ(history.Undo()->changes[0].id, "c");
  EXPECT_EQ(history.Undo()->changes[0].id, "b");
  EXPECT_EQ(history.Redo()->changes[0].id, "b");
  EXPECT_EQ(history.UndoneCount(), 1u);
  history.Push(EditStep("d", "old", "new"));  // "c" can no longer be redone
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(history.Undo()->changes[0].id, "d");
  EXPECT_EQ(history.Undo()->changes[0].id, "b");
  EXPECT_EQ(history.Undo()->changes[0].id, "a");
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(history.Redo()->changes[0].id, "a");
}

TEST(UndoHistoryTest, HoldsAboutWhatTheStepsChanged) {
  UndoHistory history;
  const Step step = EditStep("clsAuthorName", "Author's name", "Name des Autors");
  for (int i = 0; i < 10000; ++i) history.Push(step);
  // The step's own texts are 50 bytes; framing and the offset add a few dozen.
  EXPECT_LT(history.HeldBytes() / 10000, 120u);
}

}  // namespace
// Large steps (a bulk command) are held apart from the small ones around them; every
// mix of them undoes, redoes and drops as one buffer would.
TEST(UndoHistoryTest, LargeStepsAmongSmallOnesComeBackWhole) {
  const std::string big(2 << 20, 'x');  // past the size held apart
  auto id = [](const std::optional<Step>& step) { return step ? step->changes.at(0).id : std::string("-"); };
  auto text = [](const std::optional<Step>& step) { return step ? step->changes.at(0).cells.at(0).after.value_or("") : ""; };
  UndoHistory history;
  history.Push(EditStep("a", "old", "new"));
  history.Push(EditStep("B", std::nullopt, big));
  history.Push(EditStep("c", "old", "new"));
  history.Push(EditStep("d", "old", "new"));
  EXPECT_EQ(history.LastDone(), EncodeStep(EditStep("d", "old", "new")));
  EXPECT_GT(history.HeldBytes(), big.size());
  EXPECT_EQ(id(history.Undo()), "d");
  EXPECT_EQ(id(history.Undo()), "c");
  const std::optional<Step> large = history.Undo();
  EXPECT_EQ(id(large), "B");
  EXPECT_EQ(text(large), big);
  EXPECT_EQ(id(history.Redo()), "B");
  history.Push(EditStep("e", "old", "new"));  // after the large one, "c" and "d" dropped
  history.Push(EditStep("F", "old", big));
  EXPECT_EQ(id(history.Undo()), "F");
  history.Push(EditStep("g", "old", "new"));  // "F" dropped
  EXPECT_FALSE(history.Redo());
  for (const char* expected : {"g", "e", "B", "a"}) EXPECT_EQ(id(history.Undo()), expected);
  EXPECT_FALSE(history.Undo());
  for (const char* expected : {"a", "B", "e", "g"}) EXPECT_EQ(id(history.Redo()), expected);
  EXPECT_EQ(text(history.Undo()), "new");
  EXPECT_EQ(text(history.Undo()), "new");
  EXPECT_EQ(text(history.Undo()), big);
}

}  // namespace editor::journal
