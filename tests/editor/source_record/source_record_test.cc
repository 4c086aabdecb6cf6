// The record of sources: what the checks make of it over the working table (no
// record yet, equal, changed, a string removed, a record of a vanished string),
// its file (escapes, order, line ends) and the damaged files it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/checks/table_checks.h"
#include "editor/source_record/row_record.h"
#include "editor/source_record/source_follow.h"
#include "editor/source_record/source_record_file.h"
#include "platform/files.h"

namespace editor::sources {
namespace {

namespace fs = std::filesystem;
using checks::CheckKind;

// Adds a row through the table's insert and post steps, under one fixed ResFile. A nullopt leaves
// its field unset, which is how a removed string or a missing translation is set up. The tests
// below take the first inserted row as row 0, the next as row 1 and so on.
void Insert(TResourceTable& table, const char* id, std::optional<std::string> original,
            std::optional<std::string> translated) {
  table.BeginInsert();
  table.SetFieldText("ResFile", "vltrcClass");
  table.SetFieldText("ResID", id);
  if (original) table.SetFieldText("Original", *original);
  if (translated) table.SetFieldText("Translated", *translated);
  table.PostRow();
}

// Builds a record in the order given, all keys under the same file as Insert uses, so that ids
// alone link entries to rows.
SourceRecord RecordOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
  SourceRecord record;
  for (const auto& [id, source] : entries) record.Set("vltrcClass", id, source);
  return record;
}

// Joins the kind names with single spaces in the order of the findings, such as "stale format". No
// findings give an empty string, which the cases use for a row in order.
std::string Kinds(const checks::Findings& findings) {
  std::string kinds;
  for (const checks::Finding& finding : findings) kinds += std::string(kinds.empty() ? "" : " ") + std::string(checks::KindName(finding.kind));
  return kinds;
}

// One row's state and what checks, counting and saving should make of it. The expected stale and
// obsolete counts are not listed here: the test derives them from kinds and original.
struct RecordCase {
  const char* name;
  std::optional<std::string> original;    // the Original now (none: the string was removed)
  std::optional<std::string> translated;
  std::optional<std::string> recorded;    // what the record holds (none: no entry)
  const char* kinds;                      // the row's findings
  const char* messagePart;                // a part of the last finding's message
  bool done;                              // counted as translated
  std::optional<std::string> saved;       // what Save records for the row
};

TEST(SourceRecordOverTheTable, EachCaseFindsSavesAndCountsAsItShould) {
  const RecordCase cases[] = {
      {"no record yet", "Open file", "Datei öffnen", std::nullopt, "", "", true, "Open file"},
      {"record equal", "Open file", "Datei öffnen", "Open file", "", "", true, "Open file"},
      {"changed", "Open the file", "Datei öffnen", "Open file", "stale",
       "it was \"Open file\", it is now \"Open the file\"", false, "Open file"},
      {"changed by a format", "%d files", "Dateien", "Files", "stale format", "", false, "Files"},
      {"string removed", std::nullopt, "Datei öffnen", "Open file", "only-in-translation",
       "no string of this name any more (it was \"Open file\"): the translation is obsolete", false, "Open file"},
      {"removed, never recorded", std::nullopt, "Datei", std::nullopt, "only-in-translation", "left over or misnamed",
       false, std::nullopt},
      {"untranslated, recorded", "Open file", std::nullopt, "Open", "untranslated", "", false, std::nullopt},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    TResourceTable table;
    table.CreateEmpty();
    Insert(table, "clsString", c.original, c.translated);
    SourceRecord record;
    if (c.recorded) record.Set("vltrcClass", "clsString", *c.recorded);
    // An entry without a row in the table. It must neither add findings nor survive into the saved
    // record.
    record.Set("vltrcClass", "clsVanished", "in neither language any more");
    // Shared, because both the check and the findings cache below are given the same record.
    auto rows = std::make_shared<RowRecord>(table, std::move(record));

    const std::vector<checks::RowFindings> found = checks::CheckTable(table, rows);
    // A row without findings may leave the result empty, so element 0 is read only after the
    // check.
    const checks::Findings findings = found.empty() ? checks::Findings() : found[0].findings;
    EXPECT_EQ(Kinds(findings), c.kinds);
    // An empty messagePart skips the message check. A case that names one must also expect a kind,
    // since back() needs at least one finding.
    if (*c.messagePart) {
      EXPECT_NE(findings.back().message.find(c.messagePart), std::string::npos) << findings.back().message;
    }

    checks::FindingsCache cache;
    // Fields and sources are both handed to the cache before counting; the stale count depends on
    // the record.
    cache.SetFields(checks::FieldsOf(table));
    cache.SetSources(rows);
    const checks::Progress progress = checks::CountTable(table, cache);
    EXPECT_EQ(progress.translated, c.done ? 1u : 0u);
    // Searches within the joined names, so "stale format" still counts as one stale row.
    EXPECT_EQ(progress.stale, std::string(c.kinds).find("stale") != std::string::npos ? 1u : 0u);
    EXPECT_EQ(progress.obsolete, c.original ? 0u : 1u);

    const SourceRecord saved = RecordForSave(table, *rows);
    // A stale row keeps its old source: in the case "changed" the record still says "Open file",
    // not "Open the file", so saving does not hide that the translation is behind. With no entry
    // yet, the present Original is saved.
    EXPECT_EQ(saved.Find("vltrcClass", "clsString"), c.saved ? std::optional<std::string_view>(*c.saved) : std::nullopt);
    EXPECT_FALSE(saved.Find("vltrcClass", "clsVanished")) << "a vanished string's entry goes";
  }
}

// The rows get ids 0 to 4 in the order inserted, and the numbers below refer to them.
TEST(SourceRecordOverTheTable, AdoptionAcceptanceAndOffers) {
  TResourceTable table;
  table.CreateEmpty();
  Insert(table, "clsNew", "Save as", "Speichern unter");       // first seen: adopted
  Insert(table, "clsChanged", "Close all", "Schließen");       // stale
  Insert(table, "clsGone", std::nullopt, "Drucken");           // obsolete
  Insert(table, "clsMoved", "Print", std::nullopt);           // new string, same English as clsGone's old one
  Insert(table, "clsReworded", "Close", std::nullopt);        // same as clsChanged's old English
  RowRecord rows(table, RecordOf({{"clsChanged", "Close"}, {"clsGone", "Print"}}));

  // Only row 0 qualifies: rows 1 and 2 have entries already, rows 3 and 4 have no translation.
  EXPECT_EQ(AdoptUnrecorded(table, rows), 1u);
  EXPECT_EQ(rows.Record().Find("vltrcClass", "clsNew"), std::optional<std::string_view>("Save as"));
  // Adoption done twice adds nothing, as row 0 now has its entry.
  EXPECT_EQ(AdoptUnrecorded(table, rows), 0u);

  // An offer pairs an untranslated row's Original with the source recorded for another row:
  // "Print" leads row 3 to clsGone, "Close" leads row 4 to clsChanged. This is checked before row
  // 1 is accepted, which replaces the recorded "Close".
  const Offers offers(table, rows);
  ASSERT_TRUE(offers.For(3));
  EXPECT_EQ(offers.For(3)->id, "clsGone");
  EXPECT_EQ(offers.For(3)->translation, "Drucken");
  ASSERT_TRUE(offers.For(4));
  EXPECT_EQ(offers.For(4)->id, "clsChanged");
  EXPECT_FALSE(offers.For(0)) << "a translated row is offered nothing";

  // Accepting records the present Original and hands back the earlier source, here "Close" before
  // "Close all".
  const std::optional<Recorded> accepted = AcceptRow(table, rows, 1);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->before, std::optional<std::string>("Close"));
  EXPECT_EQ(rows.MadeAgainstOf(table.Rows(), 1), std::optional<std::string_view>("Close all"));
  EXPECT_FALSE(AcceptRow(table, rows, 1)) << "accepted already";
  EXPECT_FALSE(AcceptRow(table, rows, 2)) << "an obsolete row has no Original to accept";
  // Row 2 alone has a translation but no Original.
  EXPECT_EQ(ObsoleteRows(table), std::vector<RowId>{2});
}

TEST(SourceRecordOverTheTable, ManyRowsInAnyOrderFindTheirEntriesAndSaveTheSameRecord) {
  // Enough rows for the record's hash; keys added out of order.
  TResourceTable table;
  table.CreateEmpty();
  SourceRecord record;
  for (int i = 0; i < 300; ++i) {
    // 7919 and 300 share no factor, so n takes each value from 0 to 299 once, in mixed order: 0,
    // 119, 238, 57 and so on.
    const int n = (i * 7919) % 300;
    const std::string id = "cls" + std::to_string(n);
    Insert(table, id.c_str(), "Text " + std::to_string(n), n % 3 == 0 ? std::nullopt : std::optional<std::string>("Übersetzt"));
    // Multiples of 5 get no entry, other odd numbers one equal to the Original, other even numbers
    // an outdated one.
    if (n % 5 != 0) record.Set("vltrcClass", id, n % 2 ? "Text " + std::to_string(n) : "Old text");
  }
  RowRecord rows(table, std::move(record));
  for (RowId row = 0; row < 300; ++row) {
    // Works out the number again from the row id, which holds because rows were inserted in the
    // order of i.
    const int n = (static_cast<int>(row) * 7919) % 300;
    SCOPED_TRACE(n);
    const std::optional<std::string> expected =
        n % 5 == 0 ? std::nullopt : std::optional<std::string>(n % 2 ? "Text " + std::to_string(n) : "Old text");
    const checks::MadeAgainst found = rows.MadeAgainstOf(table.Rows(), row);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, expected);
  }
  // Saved from the view in key order, or from the rows in any other: the same record.
  table.SetIndexFieldNames("ResFile;ResId");
  // Comparing the formatted text covers the order of the entries as well as their contents.
  const std::string inKeyOrder = FormatSourceRecord(RecordForSave(table, rows));
  table.SetIndexFieldNames("Translated;ResFile;ResId");
  EXPECT_EQ(FormatSourceRecord(RecordForSave(table, rows)), inKeyOrder);
  // One header line plus 200 entries. Of these rows 40 have no entry in the record (n divisible by
  // 5 but not by 3); they are saved with their present Original, for example "Text 5" for cls5.
  EXPECT_EQ(std::count(inKeyOrder.begin(), inKeyOrder.end(), '\n'), 1 + 200) << "the 200 rows with a translation";

  // A row whose key changes is looked up by its new key once the rows are reset.
  ASSERT_TRUE(table.FindRow("vltrcClass", "cls1"));
  // Taken before the edit, so the later lookups name the row itself and not a position in the
  // view.
  const RowId row = table.ViewRowId(*table.CurrentPosition());
  EXPECT_EQ(rows.MadeAgainstOf(table.Rows(), row), std::optional<std::string_view>("Text 1"));
  table.BeginEdit();
  table.SetFieldText("ResID", "clsRenamed");
  table.PostRow();
  rows.RowsReset();
  // Nothing was ever recorded under clsRenamed, so the row must not go on showing the "Text 1" of
  // its old key.
  EXPECT_EQ(rows.MadeAgainstOf(table.Rows(), row), std::nullopt);
  // Records under the key the row has now, as the lookup by clsRenamed below confirms.
  rows.SetFor(row, std::string_view("Renamed"));
  EXPECT_EQ(rows.MadeAgainstOf(table.Rows(), row), std::optional<std::string_view>("Renamed"));
  EXPECT_EQ(rows.Record().Find("vltrcClass", "clsRenamed"), std::optional<std::string_view>("Renamed"));
  const auto entries = rows.Record().Entries();
  // The order by key must hold although keys were added out of order and one more came in last.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), KeyLess));
}

// Gives each test an empty folder and removes it afterwards, so no file is carried from one test
// to the next.
class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("source_record_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / ".parlivo-sources").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Replaces the whole file. Binary mode keeps line ends and NUL bytes as given, and the temporary
  // stream closes at the end of the statement, so the bytes are written before a load follows.
  void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  fs::path dir;
  std::string path;
};

constexpr const char* kHeader = "# Parlivo: the Original each translation was made against (file\tid\ttext), version 1\n";

TEST_F(RecordFile, WritesOneLinePerStringInSaveOrderAndReadsItBack) {
  SourceRecord record;
  // Tab, line end and backslash would break the line format if written as they are; the expected
  // bytes show them, and the bell, as escapes.
  record.Set("vltrcInsp", "insB", "tab\there, line\nbreak, back\\slash, bell\x07");
  record.Set("vltrcClass", "clsb", "second");
  record.Set("vltrcClass", "clsA", "&amp;File");
  record.Set("vltrcClass", "clsB", "first of the two b's");
  record.Set("vltrcInsp", "insC", "");  // an empty Original, an empty view
  SaveSourceRecord(path, record);
  const std::string bytes = platform::ReadWholeFile(path);
  // The entries were set out of order and come out by file, then by identifier. clsB and clsb are
  // two keys, not one.
  EXPECT_EQ(bytes, std::string(kHeader) +
                       "vltrcClass\tclsA\t&amp;File\n"
                       "vltrcClass\tclsB\tfirst of the two b's\n"
                       "vltrcClass\tclsb\tsecond\n"
                       "vltrcInsp\tinsB\ttab\\there, line\\nbreak, back\\\\slash, bell\\x07\n"
                       "vltrcInsp\tinsC\t\n");
  const SourceRecord read = LoadSourceRecord(path);
  ASSERT_EQ(read.Size(), 5u);
  // Read before the second save, to show that an unchanged record leaves the file untouched.
  const auto written = std::filesystem::last_write_time(path);
  EXPECT_FALSE(SaveSourceRecordIfChanged(path, read)) << "the same bytes: the file stays, its time too";
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
  EXPECT_EQ(read.Find("vltrcInsp", "insB"), record.Find("vltrcInsp", "insB"));
  EXPECT_EQ(FormatSourceRecord(read), bytes) << "deterministic: the same record, the same bytes";
}

TEST_F(RecordFile, TakesWhatAMergeOrAnotherSystemLeavesThatIsStillWhole) {
  // CRLF line ends, a blank line, lines out of order: read, and written back in order.
  Write(std::string(kHeader).replace(std::string(kHeader).size() - 1, 1, "\r\n") +
        "vltrcInsp\tinsA\tZ\r\n\r\nvltrcClass\tclsA\tA\r\n");
  const SourceRecord read = LoadSourceRecord(path);
  // The carriage return must not end up in the text: "Z", not "Z" with a trailing CR. The blank
  // line disappears.
  EXPECT_EQ(FormatSourceRecord(read), std::string(kHeader) + "vltrcClass\tclsA\tA\nvltrcInsp\tinsA\tZ\n");
  // A missing file is an empty record, whereas a file of zero bytes is refused, as the next test
  // shows.
  EXPECT_TRUE(LoadSourceRecord((dir / "missing").string()).Empty()) << "no record yet";
  SaveSourceRecord((dir / "none").string(), SourceRecord());
  EXPECT_FALSE(fs::exists(dir / "none")) << "an empty record writes no file where there was none";
}

TEST_F(RecordFile, RefusesADamagedFileWithItsPlaceAndLeavesItAsItWas) {
  const struct {
    // A std::string and not a C string, because one case holds a NUL byte that would cut it short.
    std::string bytes;
    std::string message;  // after "path:"
  } cases[] = {
      {"", "1: the source record is empty"},
      {"vltrcClass\tclsA\tA\n", "1: not a source record"},
      {"# Parlivo: the Original each translation was made against, version 2\n", "1: a source record of another version"},
      {std::string(kHeader) + "vltrcClass\tclsA\tA\nvltrcClass clsB B\n", "3: a line without its three parts"},
      {std::string(kHeader) + "<<<<<<< HEAD\n", "2: a merge conflict left unresolved"},
      {std::string(kHeader) + "vltrcClass\tclsA\tbad \\q escape\n", "2: an escape that is none of"},
      {std::string(kHeader) + "vltrcClass\tclsA\tcut \\x4\n", "2: an escape that is none of"},
      {std::string(kHeader) + "\tclsA\tA\n", "2: a string without its file or identifier"},
      {std::string(kHeader) + "vltrcClass\tclsA\tA\nvltrcClass\tclsA\tB\n", "3: the string vltrcClass/clsA is recorded twice (also at line 2)"},
      {std::string(kHeader) + "vltrcInsp\tinsA\tA\nvltrcClass\tclsA\tB\nvltrcInsp\tinsA\tC\n", "4: the string vltrcInsp/insA is recorded twice (also at line 2)"},
      {std::string(kHeader) + "vltrcClass\tclsA\tA" + std::string(1, '\0') + "B\n", "2: a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Write(c.bytes);
    try {
      LoadSourceRecord(path);
      ADD_FAILURE() << "read as a record";
    } catch (const ESourceRecordError& refused) {
      // rfind from position 0 can match only at the start, so this checks a prefix: path, line
      // number and the beginning of the message.
      EXPECT_EQ(std::string(refused.what()).rfind(path + ":" + c.message, 0), 0u) << refused.what();
    }
    EXPECT_EQ(platform::ReadWholeFile(path), c.bytes) << "the file stays as it was";
  }
}

TEST_F(RecordFile, ALargeFileReadInStretchesNamesTheRightLine) {
  // Some fifty thousand lines: several stretches read side by side.
  std::string lines = kHeader;
  for (int i = 0; i < 50000; ++i) {
    char line[96];
    // Six digits with leading zeros make the order of the lines the order of the keys. Number i
    // stands on line i + 2, and the longest line has 62 characters, well within the buffer.
    std::snprintf(line, sizeof line, "vltrcClass\tcls%06d\tThe original text of string number %d\n", i, i);
    lines += line;
  }
  const auto lineStart = [&](int line) {
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) at = lines.find('\n', at) + 1;
    return at;
  };
  Write(lines);
  // The undamaged file has to load first, or the refusals below would prove nothing about the
  // damaged line.
  EXPECT_EQ(LoadSourceRecord(path).Size(), 50000u);

  const struct {
    int line;
    std::string replacement;  // the line's new text
    std::string message;
  } cases[] = {
      {45001, "vltrcClass cls044999 broken", "45001: a line without its three parts"},
      {40001, "vltrcClass\tcls039999\tbad \\q", "40001: an escape that is none of"},
      // The same string twice, far apart: found once the file is put in order.
      {48001, "vltrcClass\tcls000100\tagain", "48001: the string vltrcClass/cls000100 is recorded twice (also at line 102)"},
      // An escape and a line out of order late in the file: read, in Save's order.
      {49001, "vltrcClass\tcls000000x\ttab\\there", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh copy for each case, so damage does not add up and offsets found in the intact text
    // still fit.
    std::string damaged = lines;
    const std::size_t at = lineStart(c.line);
    // Stops before the line end and keeps it, so the number of lines stays the same and the
    // expected line number holds.
    damaged.replace(at, damaged.find('\n', at) - at, c.replacement);
    Write(damaged);
    if (c.message.empty()) {
      const SourceRecord read = LoadSourceRecord(path);
      EXPECT_EQ(read.Find("vltrcClass", "cls000000x"), std::optional<std::string_view>("tab\there"));
      EXPECT_EQ(read.Entries()[1].id, "cls000000x");
      continue;
    }
    try {
      LoadSourceRecord(path);
      ADD_FAILURE() << "read as a record";
    } catch (const ESourceRecordError& refused) {
      EXPECT_EQ(std::string(refused.what()).rfind(path + ":" + c.message, 0), 0u) << refused.what();
    }
  }
}

}  // namespace
}  // namespace editor::sources
