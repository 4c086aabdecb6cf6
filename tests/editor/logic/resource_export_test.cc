// Export: the files and the table's state after "Save" come out as the row-by-row
// walk of the key order gives them, under a UTF-8 and a single-byte code page.
#include "editor/logic/resource_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "text/code_page.h"
#include "text/text_list.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Opened as binary so that byte order marks and line ends are compared exactly as written. A path
// that cannot be opened gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The walk written out plainly: every row, one file after the other, one move each.
void ExportOneByOne(TResourceTable& table, const fs::path& dir, const std::string& codePage, bool withBom) {
  // The inner loop below takes neighbouring rows as one file, so the table has to be in ResFile
  // order first; the filter goes off so that hidden rows are exported too.
  table.SetIndexFieldNames("ResFile;ResId");
  table.SetFiltered(false);
  table.MoveToFirst();
  while (!table.AtEnd()) {
    const std::string file = table.FieldText("ResFile");
    // Checked when the walk reaches the file, not up front: files before a refused name are
    // already written, and the table stands on the refused file's first row.
    if (!IsPlainPathPart(file)) throw platform::EFCreateError("\"" + file + "\" is not the name of a resource file");
    text::TextList lines = {"<?xml version=\"1.1\" encoding=\"utf-8\"?>", "<Resources CodePage=\"" + codePage + "\">"};
    while (!table.AtEnd() && table.FieldText("ResFile") == file) {
      // Translated goes in just as the table holds it, with no escaping, so a quote or an entity
      // in the text reaches the file unchanged.
      lines.push_back("  <StrRes Name=\"" + table.FieldText("ResID") + "\" Text=\"" + table.FieldText("Translated") +
                      "\"/>");
      table.MoveToNext();
    }
    lines.push_back("</Resources>");
    // The write comes after the table has moved past the file's rows. A failed write therefore
    // leaves it on the first row of the next file, or at the end after the last one, and the bulk
    // export is held to the same place.
    WriteUtf8File((dir / (file + ".XML")).string(), text::JoinLines(lines), withBom);
  }
}

TEST(ResourceExportTest, SaveGivesWhatTheRowByRowWalkGives) {
  const fs::path dir = fs::temp_directory_path() / ("resource_export_test_" + std::to_string(::getpid()));
  for (const char* codePage : {"UTF-8", "CP1252"}) {
    text::ScopedCodePage scoped(codePage);
    for (bool withBom : {false, true}) {
      fs::remove_all(dir);
      fs::create_directories(dir / "Bulk");
      fs::create_directories(dir / "Plain");
      std::string bulkScroll, plainScroll;
      TResourceTable bulk, plain;
      for (TResourceTable* table : {&bulk, &plain}) {
        table->CreateEmpty();
        table->SetIndexFieldNames("Translated;ResFile;ResId");  // Save puts the key order back
        const char* rows[][3] = {
            {"vltrcInsp", "b", "\xE4 in 1252"},    {"vltrcClass", "10", "ten"},  {"vltrcClass", "2", ""},
            {"vltrcInsp", "a", "quote \" inside"}, {"vltrcDesgn", "x", nullptr}, {"vltrcClass", "1", "one"}};
        // The byte E4 is a letter in CP1252 but a broken sequence in UTF-8, so the same rows try
        // both good and bad text. A nullptr leaves Translated null, while "" sets it to an empty
        // text.
        for (auto& row : rows) {
          table->BeginInsert();
          table->SetFieldText("ResFile", row[0]);
          table->SetFieldText("ResID", row[1]);
          if (row[2]) table->SetFieldText("Translated", row[2]);
          table->PostRow();
        }
        // Hides all but the vltrcInsp rows, so an export that respected the filter would miss the
        // other two files.
        table->SetFilter("ResFile='vltrcInsp'");
        table->SetFiltered(true);
      }
      auto state = [](TResourceTable& t) {
        return std::to_string(t.RowNumber()) + "/" + std::to_string(t.RowCount()) + (t.AtEnd() ? " end" : "") +
               (t.AtStart() ? " start" : "") + " " + t.FieldText("ResID");
      };
      // Hooked up after the rows are in, so inserting them leaves no trace. Each scroll overwrites
      // the string: the last event has to agree, not the number of events.
      bulk.SetAfterScroll([&] { bulkScroll = state(bulk); });
      plain.SetAfterScroll([&] { plainScroll = state(plain); });
      ExportLanguage(bulk, dir.string() + "/", "Bulk", "1252", withBom);
      ExportOneByOne(plain, dir / "Plain", "1252", withBom);
      for (const char* file : {"vltrcClass", "vltrcDesgn", "vltrcInsp"}) {
        EXPECT_EQ(Read(dir / "Bulk" / (std::string(file) + ".XML")), Read(dir / "Plain" / (std::string(file) + ".XML")))
            << file << " " << codePage << " " << withBom;
      }
      EXPECT_EQ(state(bulk), state(plain)) << codePage;
      EXPECT_EQ(bulkScroll, plainScroll) << codePage;
      EXPECT_EQ(bulk.IndexFieldNames(), "ResFile;ResId");
      EXPECT_FALSE(bulk.Filtered());
    }
  }
  fs::remove_all(dir);
}

// A file that cannot be written stops Save there, the files before it written and
// those after it not, and leaves the table where the row-by-row walk leaves it; also
// when the next file holds a single row, the last of the table.
TEST(ResourceExportTest, AFailedFileStopsSaveWhereTheWalkStops) {
  const fs::path dir = fs::temp_directory_path() / ("resource_export_fail_" + std::to_string(::getpid()));
  for (bool lastHoldsOne : {false, true}) {
    fs::remove_all(dir);
    std::string bulkScroll, plainScroll, bulkFailure, plainFailure;
    TResourceTable bulk, plain;
    for (TResourceTable* table : {&bulk, &plain}) {
      table->CreateEmpty();
      std::vector<std::pair<const char*, const char*>> rows = {
          {"vltrcClass", "a"}, {"vltrcClass", "b"}, {"vltrcDesgn", "c"}, {"vltrcDesgn", "d"}, {"vltrcInsp", "e"}};
      // Without "f", vltrcInsp holds only "e", the table's last row. The state tells standing on
      // that row from having run off the end.
      if (!lastHoldsOne) rows.push_back({"vltrcInsp", "f"});
      for (auto [file, id] : rows) {
        table->BeginInsert();
        table->SetFieldText("ResFile", file);
        table->SetFieldText("ResID", id);
        table->SetFieldText("Translated", id);
        table->PostRow();
      }
    }
    auto state = [](TResourceTable& t) {
      return std::to_string(t.RowNumber()) + (t.AtEnd() ? " end" : "") + (t.AtStart() ? " start" : "") + " " +
             t.FieldText("ResID");
    };
    bulk.SetAfterScroll([&] { bulkScroll = state(bulk); });
    plain.SetAfterScroll([&] { plainScroll = state(plain); });
    // A folder under the file's own name makes the write fail without relying on permissions,
    // which would not stop a test run as root.
    for (const char* side : {"Bulk", "Plain"}) fs::create_directories(dir / side / "vltrcDesgn.XML");  // a folder
    try {
      ExportLanguage(bulk, dir.string() + "/", "Bulk", "1252", false);
    } catch (const std::exception& failure) {
      bulkFailure = failure.what();
    }
    try {
      ExportOneByOne(plain, dir / "Plain", "1252", false);
    } catch (const std::exception& failure) {
      plainFailure = failure.what();
    }
    // The messages differ in their paths, so they are compared from the first ". " on. If either
    // side did not fail, find gives npos and substr throws, so two empty messages cannot pass.
    EXPECT_EQ(bulkFailure.substr(bulkFailure.find(". ")), plainFailure.substr(plainFailure.find(". ")));
    EXPECT_TRUE(fs::exists(dir / "Bulk" / "vltrcClass.XML"));
    EXPECT_FALSE(fs::exists(dir / "Bulk" / "vltrcInsp.XML"));
    // Both stand on "e", the first row after the failed vltrcDesgn.
    EXPECT_EQ(state(bulk), state(plain)) << lastHoldsOne;
    EXPECT_EQ(bulkScroll, plainScroll) << lastHoldsOne;
  }
  fs::remove_all(dir);
}

// Every file under `dir`, by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Subfolders are skipped, so the folder planted as f15.XML does not count as a written file.
    // The map sorts by name, as directory order is not defined.
    if (entry.is_regular_file()) files[entry.path().filename().string()] = Read(entry.path());
  }
  return files;
}

// A table large enough to be built in many pieces on several threads: files of
// very different sizes, so that files end inside pieces, span several pieces and
// share one; a file may fail to be written, or a ResFile be refused, part-way.
TEST(ResourceExportTest, ManyFilesInManyPiecesGiveWhatTheWalkGives) {
  const fs::path dir = fs::temp_directory_path() / ("resource_export_many_" + std::to_string(::getpid()));
  enum class Fault { None, FailedWrite, RefusedName };
  for (const char* codePage : {"UTF-8", "CP1252"}) {
    text::ScopedCodePage scoped(codePage);
    // The same letter in the bytes of the active code page, so these texts are valid under both.
    const std::string accent = std::string(codePage) == "UTF-8" ? "\xC3\xA4" : "\xE4";
    for (Fault fault : {Fault::None, Fault::FailedWrite, Fault::RefusedName}) {
      // Without this, the f15.XML folder of the failed write round would still be there and stop
      // the refused name round too early.
      fs::remove_all(dir);
      std::string bulkScroll, plainScroll, bulkFailure, plainFailure;
      TResourceTable bulk, plain;
      std::uint32_t seed = 12345;
      // The fixed seed and the wrapping 32-bit arithmetic give the same ids on every run. The low
      // eight bits are dropped because they repeat after short cycles in such a generator.
      auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
      };
      const std::size_t sizes[] = {1, 9000, 3, 4096, 1, 1, 17000, 250, 4095, 2, 6000, 1};
      std::vector<std::pair<std::string, std::vector<std::string>>> files;  // name, then id and text pairs
      for (std::size_t f = 0; f < std::size(sizes); ++f) {
        // Starting at 10 keeps the numbers at two digits, so text order is also the order of
        // `sizes`: f10 up to f21.
        std::string name = "f" + std::to_string(10 + f);
        if (fault == Fault::RefusedName && f == 7) name = "f16/up";  // sorts among the others
        std::vector<std::string> strings;
        for (std::size_t i = 0; i < sizes[f]; ++i) {
          // The ids come unsorted and may repeat within a file, so the merge has ordering to do.
          strings.push_back("id" + std::to_string(next(1000000)));
          strings.push_back(i % 7 == 0 ? "" : "t" + std::to_string(i) + (i % 5 == 0 ? accent : "") + " &amp; x");
        }
        files.emplace_back(name, std::move(strings));
      }
      for (TResourceTable* table : {&bulk, &plain}) {
        table->CreateEmpty();
        table->SuspendViews();
        for (auto& [name, strings] : files) {
          std::vector<TResourceTable::MergedString> merged;
          for (std::size_t k = 0; k < strings.size(); k += 2) merged.push_back({strings[k], strings[k + 1]});
          table->MergeColumn(name, merged, "Translated");
        }
        table->ResumeViews();
      }
      auto state = [](TResourceTable& t) {
        return std::to_string(t.RowNumber()) + "/" + std::to_string(t.RowCount()) + (t.AtEnd() ? " end" : "") +
               (t.AtStart() ? " start" : "") + " " + t.FieldText("ResFile") + " " + t.FieldText("ResID");
      };
      bulk.SetAfterScroll([&] { bulkScroll = state(bulk); });
      plain.SetAfterScroll([&] { plainScroll = state(plain); });
      for (const char* side : {"Bulk", "Plain"}) {
        fs::create_directories(dir / side);
        if (fault == Fault::FailedWrite) fs::create_directories(dir / side / "f15.XML");  // a folder
      }
      try {
        ExportLanguage(bulk, dir.string() + "/", "Bulk", "1252", true);
      } catch (const std::exception& failure) {
        bulkFailure = failure.what();
      }
      try {
        ExportOneByOne(plain, dir / "Plain", "1252", true);
      } catch (const std::exception& failure) {
        plainFailure = failure.what();
      }
      // A scoped enum has no stream output of its own, so the messages print its number.
      const int at = static_cast<int>(fault);
      EXPECT_EQ(bulkFailure.empty(), fault == Fault::None) << at;
      // The + 1 turns npos into 0, so the round without a fault compares two empty strings instead
      // of throwing.
      EXPECT_EQ(bulkFailure.substr(bulkFailure.find(". ") + 1), plainFailure.substr(plainFailure.find(". ") + 1))
          << at;
      const auto written = Files(dir / "Bulk");
      EXPECT_EQ(written, Files(dir / "Plain")) << at << " " << codePage;
      // A failed write at f15 leaves f10 to f14, five files. The refused "f16/up" sorts right
      // after f16, so f10 to f16 are written, seven files.
      EXPECT_EQ(written.size(), fault == Fault::None ? std::size(sizes) : fault == Fault::FailedWrite ? 5 : 7) << at;
      EXPECT_EQ(state(bulk), state(plain)) << at << " " << codePage;
      EXPECT_EQ(bulkScroll, plainScroll) << at << " " << codePage;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace editor
