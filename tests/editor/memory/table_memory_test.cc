// The window's memory over the working table: kept in step with the rows through
// seeded random edits, inserts and deletions, also while it is built on a worker
// thread (the oracle: a memory built afresh from the table offers the same), built anew for another pair, a damaged memory
// file left out with its reason; and the table's repetitions filled as posted edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <tuple>

#include "editor/memory/memory_file.h"
#include "editor/memory/pair_memory.h"
#include "editor/memory/table_memory.h"
#include "editor/memory/table_pretranslation.h"
#include "table_rows.h"

namespace editor::memory {
namespace {

namespace fs = std::filesystem;

// What a memory offers for `original`, whatever the order of ties.
using Offer = std::tuple<int, MatchKind, std::string, std::string, std::vector<std::pair<std::string, std::string>>>;
// Makes two memories comparable whatever order their pairs were added in: the offers go into a set
// and each one's origins are sorted. The limit of 1000 is above the number of pairs in these
// tests, so no tie is cut off differently on the two sides.
std::set<Offer> Offers(const TranslationMemory& memory, const std::string& original) {
  SuggestionQuery query;
  query.original = original;
  query.limit = 1000;
  query.minPercent = 1;
  std::set<Offer> offers;
  for (const Suggestion& suggestion : memory.Suggestions(query)) {
    std::vector<std::pair<std::string, std::string>> origins;
    for (const Origin& origin : suggestion.origins) origins.emplace_back(origin.file, origin.resId);
    std::sort(origins.begin(), origins.end());
    offers.emplace(suggestion.percent, suggestion.kind, suggestion.original, suggestion.translation, origins);
  }
  return offers;
}

class TableMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir_ = fs::temp_directory_path() / ("table_memory_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    table_.CreateEmpty();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the same file on each call, so a later call replaces the earlier content and returns an
  // equal path. The stream is a temporary that closes at the end of its statement, so the bytes
  // are written out before the path is returned.
  std::string MemoryFilePath(const std::string& bytes) {
    const fs::path path = dir_ / "Parlivo.TM";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
  TResourceTable table_;
};

// Compares the followed memory after each step with one built afresh from the same rows and file.
// The test makes no RowChanged or RowsReset call of its own, unlike the next one with its Teller.
TEST_F(TableMemoryTest, FollowsRandomEditsInsertsAndDeletionsAsAFreshMemoryWouldOfferThem) {
  const char* originals[] = {"Open", "&amp;Open", "Open...", "Save", "Save as", "Export to PDF", "Export to CSV", ""};
  const char* translations[] = {"Abrir", "&amp;Abrir", "Guardar", "Exportar a PDF", "Otro", ""};
  // "Save" has one entry for each of the two targets, so a memory that kept the entries of the
  // former pair would offer a translation too many.
  const std::string memoryFile = MemoryFilePath(
      "Parlivo translation memory 1\nen\tes\tglossary.tmx\tSave\tGuardar\nen\tde\tother.tmx\tSave\tSpeichern\n");
  std::mt19937 random(7);
  auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
  for (int k = 0; k < 6; ++k) InsertRow(table_, "vltrcClass", "id" + std::to_string(k), pick(originals), pick(translations));
  TableMemory followed(table_);
  int nextId = 6;
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Every tenth step another pair, built on a worker thread while the rows change.
    const char* target = (step / 10) % 2 ? "German" : "Spanish";
    if (step % 10 == 0) {
      // Steps 0 to 9 ask for Spanish, 10 to 19 for German, and so on. The first step of each ten
      // therefore asks for a pair not yet built and gets null, and the row change below falls
      // between this call and For.
      EXPECT_EQ(followed.IfBuilt("English", target, memoryFile), nullptr);
    }
    // 0 edits the translation, 1 the original, 2 deletes the row and 3 inserts one. An empty table
    // gets an insert whatever was drawn, since the modulo by the row count below would divide by
    // zero.
    const int action = static_cast<int>(random() % 4);
    if (action == 3 || table_.RowCount() == 0) {
      InsertRow(table_, "vltrcInsp", "id" + std::to_string(nextId++), pick(originals), pick(translations));
    } else {
      table_.MoveToPosition(random() % static_cast<std::size_t>(table_.RowCount()));
      if (action == 2) {
        table_.DeleteRow();
      } else {
        table_.BeginEdit();
        table_.SetFieldText(action == 0 ? "Translated" : "Original", action == 0 ? pick(translations) : pick(originals));
        table_.PostRow();
      }
    }
    const TranslationMemory& memory = followed.For("English", target, memoryFile);
    // The yardstick: rows first, then the file's entries for the current pair, with nothing
    // carried over from earlier steps.
    TranslationMemory fresh;
    AddTableRows(fresh, table_);
    AddEntries(fresh, MemoryFile(memoryFile), "English", target);
    for (const char* original : originals) {
      // The empty original is there as a row value; as a query it would find nothing to compare.
      if (!*original) continue;
      ASSERT_EQ(Offers(memory, original), Offers(fresh, original)) << original;
    }
  }
  EXPECT_TRUE(followed.Trouble().empty());
}

// Tells the memory what the table tells its views, as the window does.
class Teller : public TableViewObserver {
 public:
  // Registers itself with the table and takes itself off again when destroyed. A test has to
  // declare it after the memory, so that it goes first and its references stay valid.
  Teller(TResourceTable& table, TableMemory& memory) : table_(table), memory_(memory) { table_.AddObserver(this); }
  ~Teller() override { table_.RemoveObserver(this); }
  void ViewReset() override { memory_.RowsReset(); }
  // The table reports a position, which a sort or filter can change, so it is turned into the
  // row's id before the memory is told.
  void RowChanged(std::size_t position) override { memory_.RowChanged(table_.ViewRowId(position)); }
  // An insert or a removal is passed on as a reset of the rows; only a changed row is told singly.
  void RowInserted(std::size_t) override { memory_.RowsReset(); }
  void RowRemoved(std::size_t) override { memory_.RowsReset(); }
  void CurrentRowChanged() override {}

 private:
  TResourceTable& table_;
  TableMemory& memory_;
};

TEST_F(TableMemoryTest, FollowsToldPostsOneRowAtATimeWithoutBuildingAgain) {
  // Few originals, many translations each: an original's list of translations
  // grows and shrinks through every post.
  const char* originals[] = {"Open", "&amp;Open", "Open...", "Export to PDF", ""};
  std::vector<std::string> translations{""};
  for (int k = 0; k < 300; ++k) translations.push_back("T" + std::to_string(k));
  const std::string memoryFile = MemoryFilePath("Parlivo translation memory 1\nen\tes\tglossary.tmx\tOpen\tT7\n");
  std::mt19937 random(11);
  for (int k = 0; k < 40; ++k) {
    // The modulo of 4 leaves out the empty fifth original, so the first rows have one each. Later
    // edits draw from all five and can empty it.
    InsertRow(table_, "vltrcClass", "id" + std::to_string(k), originals[random() % 4],
              translations[random() % translations.size()].c_str());
  }
  TableMemory followed(table_);
  Teller teller(table_, followed);
  // This call starts the one build that the count after the loop allows; the 400 posts that follow
  // must be worked into it.
  EXPECT_EQ(followed.IfBuilt("English", "Spanish", memoryFile), nullptr);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    table_.MoveToPosition(random() % static_cast<std::size_t>(table_.RowCount()));
    table_.BeginEdit();
    // About one post in five changes the original, which moves a pair from one original to
    // another; the others change the translation.
    if (random() % 5 == 0) table_.SetFieldText("Original", originals[random() % std::size(originals)]);
    else table_.SetFieldText("Translated", translations[random() % translations.size()]);
    table_.PostRow();
    // Now and then the build on the worker is looked at while posts go on.
    if (step % 7 != 0) continue;
    // Even multiples of 7 take whatever IfBuilt has, which may be null while the worker is busy;
    // odd ones use For, which returns a reference. The last step, 399, is 57 times 7, so the final
    // state is compared in any case and the build is done before the checks below.
    const TranslationMemory* memory = step % 14 == 0 ? followed.IfBuilt("English", "Spanish", memoryFile)
                                                     : &followed.For("English", "Spanish", memoryFile);
    if (!memory) continue;
    TranslationMemory fresh;
    AddTableRows(fresh, table_);
    AddEntries(fresh, MemoryFile(memoryFile), "English", "Spanish");
    for (const char* original : originals) {
      if (!*original) continue;
      ASSERT_EQ(Offers(*memory, original), Offers(fresh, original)) << original;
    }
  }
  EXPECT_EQ(followed.Builds(), 1u);
  // A sort or a filter changes no row and builds nothing; a row deleted builds anew.
  table_.SetIndexFieldNames("Translated");
  EXPECT_NE(followed.IfBuilt("English", "Spanish", memoryFile), nullptr);
  table_.DeleteRow();
  // Null shows that the deletion made the old memory unusable, and the count of 2 below shows that
  // this call began the new build.
  EXPECT_EQ(followed.IfBuilt("English", "Spanish", memoryFile), nullptr);
  EXPECT_EQ(followed.Builds(), 2u);
  // The file's own entry for "Open" makes sure of an offer, whichever row was deleted.
  EXPECT_EQ(Offers(followed.For("English", "Spanish", memoryFile), "Open").empty(), false);
}

TEST_F(TableMemoryTest, AnotherPairIsBuiltAnewAndADamagedMemoryFileIsLeftOutWithItsReason) {
  InsertRow(table_, "vltrcClass", "clsSave", "Save", "Guardar");
  const std::string good = MemoryFilePath(
      "Parlivo translation memory 1\nen\tes\tes.tmx\tOpen\tAbrir\nen\tde\tde.tmx\tOpen\tÖffnen\n");
  TableMemory memory(table_);
  // Collects the translations as a set, so the checks do not depend on the order of the
  // suggestions.
  auto translations = [](const TranslationMemory& memory, const char* original) {
    std::set<std::string> found;
    for (const Suggestion& suggestion : memory.Suggestions(original)) found.insert(suggestion.translation);
    return found;
  };
  EXPECT_EQ(translations(memory.For("English", "Spanish", good), "Open"), std::set<std::string>{"Abrir"});
  EXPECT_EQ(translations(memory.For("English", "German", good), "Open"), std::set<std::string>{"Öffnen"});
  // The table's rows carry no language here, so the same row is offered for German as it would be
  // for Spanish.
  EXPECT_EQ(translations(memory.For("English", "German", good), "Save"), std::set<std::string>{"Guardar"});

  const std::string bad = MemoryFilePath("Parlivo translation memory 1\nen\tes\tonly three fields\n");
  // The bad file has the same path as the good one, because the helper overwrites it. The last
  // call asked for German, so asking for Spanish calls for a new build, which reads the new
  // content.
  const TranslationMemory& without = memory.For("English", "Spanish", bad);
  EXPECT_NE(memory.Trouble().find(":2:"), std::string::npos) << memory.Trouble();
  EXPECT_EQ(translations(without, "Save"), std::set<std::string>{"Guardar"});  // the rows stay
  // "Open" stood only in the memory file, so nothing may be left of it from the earlier Spanish
  // build.
  EXPECT_TRUE(translations(without, "Open").empty());
}

TEST_F(TableMemoryTest, FillUntranslatedPostsEachFillAndNeverCutsOne) {
  const std::string longTranslation(300, 'x');
  InsertRow(table_, "vltrcClass", "a1", "&amp;Help", "A&amp;yuda");
  InsertRow(table_, "vltrcClass", "a2", "Export to PDF", "Exportar a PDF");
  InsertRow(table_, "vltrcClass", "a3", "Very long", longTranslation.substr(0, 250).c_str());
  InsertRow(table_, "vltrcClass", "b1", "Help", nullptr);         // adapted
  InsertRow(table_, "vltrcClass", "b2", "&amp;Help", "");         // exact
  InsertRow(table_, "vltrcClass", "b3", "Export to CSV", nullptr);  // fuzzy, 66 %
  InsertRow(table_, "vltrcClass", "b4", "Nothing alike", nullptr);
  TranslationMemory memory;
  AddTableRows(memory, table_);
  // Goes straight into the memory, since its 300 letters are more than the table's field takes.
  // Row b5 then finds an exact match that cannot be posted.
  memory.Add("Too long", longTranslation, Origin{"big.tmx", ""});
  InsertRow(table_, "vltrcClass", "b5", "Too long", nullptr);

  // Five rows, b1 to b5, lack a translation. Without fuzzy matches b2 is exact, b1 adapted and b3,
  // b4 and b5 are left: 1 + 1 + 3. A row that is too long counts under tooLong and under left. At
  // 60 the 66 percent match for b3 moves from left to fuzzy; at 70 it does not.
  const struct {
    std::optional<int> fuzzy;
    TableFills counts;
    const char* csv;
  } cases[] = {{std::nullopt, {1, 1, 0, 1, 3}, ""}, {60, {1, 1, 1, 1, 2}, "Exportar a PDF"}, {70, {1, 1, 0, 1, 3}, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fuzzy ? *c.fuzzy : 0);
    // Each case fills its own copy, as a fill changes the rows the next case needs untranslated.
    TResourceTable table;
    table.CreateEmpty();
    for (std::size_t k = 0; k < static_cast<std::size_t>(table_.RowCount()); ++k) {
      const auto value = [&](const char* field) { return table_.ViewFieldValue(k, table_.FieldIndex(field)); };
      // Null and empty are kept apart in the copy, because b2 has an empty translation and the
      // other open rows have none.
      const FieldValue translated = value("Translated");
      InsertRow(table, std::string(*value("ResFile")), std::string(*value("ResID")), std::string(*value("Original")).c_str(),
             translated ? std::string(*translated).c_str() : nullptr);
    }
    // Position 2 is row a3, which needs no fill. The check after the run expects the table to
    // stand there again.
    table.MoveToPosition(2);
    std::vector<std::string> reviewed;
    // The callback runs for a fill while its row is still being edited, so the state is not Browse
    // yet. Fuzzy fills note the original they came from.
    const TableFills fills = FillUntranslated(table, memory, PretranslateOptions{c.fuzzy, 1}, [&](const Fill& fill) {
      EXPECT_NE(table.State(), RowState::Browse);  // before the post
      if (fill.kind == MatchKind::Fuzzy) reviewed.push_back(fill.matchedOriginal);
    });
    EXPECT_EQ(std::tie(fills.exact, fills.adapted, fills.fuzzy, fills.tooLong, fills.left),
              std::tie(c.counts.exact, c.counts.adapted, c.counts.fuzzy, c.counts.tooLong, c.counts.left));
    EXPECT_EQ(table.State(), RowState::Browse);
    EXPECT_EQ(table.CurrentPosition(), std::optional<std::size_t>(2));
    // FindRow makes the row current and FieldText reads the current row, so these lookups have to
    // come after the check of the position.
    auto translated = [&](const char* id) {
      EXPECT_TRUE(table.FindRow("vltrcClass", id));
      return table.FieldText("Translated");
    };
    EXPECT_EQ(translated("b1"), "Ayuda");
    EXPECT_EQ(translated("b2"), "A&amp;yuda");
    // A fuzzy fill takes the matched translation as it is, "PDF" included, although the original
    // says "CSV".
    EXPECT_EQ(translated("b3"), c.csv);
    EXPECT_EQ(translated("b4"), "");
    EXPECT_EQ(translated("b5"), "");  // never cut to the field
    EXPECT_EQ(reviewed, c.fuzzy && *c.fuzzy <= 66 ? std::vector<std::string>{"Export to PDF"} : std::vector<std::string>{});
  }

  // The cases worked on copies, so b2 is still open here and has its exact match; only the
  // read-only table keeps the count at 0.
  table_.SetReadOnly(true);
  EXPECT_EQ(FillUntranslated(table_, memory, {}).exact, 0u);
}

}  // namespace
}  // namespace editor::memory
