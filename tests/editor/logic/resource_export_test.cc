// Export: the files and the table's state after "Save" come out as the row-by-row
// walk of the key order gives them, under a UTF-8 and a single-byte code page.
#include "editor/logic/resource_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/logic/UTF8Unicode.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"
#include "text/text_list.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The walk written out plainly: every row, one file after the other, one move each.
void ExportOneByOne(TResourceTable& table, const fs::path& dir, const std::string& codePage, bool withBom) {
  table.SetIndexFieldNames("ResFile;ResId");
  table.SetFiltered(false);
  table.MoveToFirst();
  while (!table.AtEnd()) {
    const std::string file = table.FieldText("ResFile");
    text::TextList lines = {"<?xml version=\"1.1\" encoding=\"utf-8\"?>", "<Resources CodePage=\"" + codePage + "\">"};
    while (!table.AtEnd() && table.FieldText("ResFile") == file) {
      lines.push_back("  <StrRes Name=\"" + table.FieldText("ResID") + "\" Text=\"" + table.FieldText("Translated") +
                      "\"/>");
      table.MoveToNext();
    }
    lines.push_back("</Resources>");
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
        for (auto& row : rows) {
          table->BeginInsert();
          table->SetFieldText("ResFile", row[0]);
          table->SetFieldText("ResID", row[1]);
          if (row[2]) table->SetFieldText("Translated", row[2]);
          table->PostRow();
        }
        table->SetFilter("ResFile='vltrcInsp'");
        table->SetFiltered(true);
      }
      auto state = [](TResourceTable& t) {
        return std::to_string(t.RowNumber()) + "/" + std::to_string(t.RowCount()) + (t.AtEnd() ? " end" : "") +
               (t.AtStart() ? " start" : "") + " " + t.FieldText("ResID");
      };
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
    EXPECT_EQ(bulkFailure.substr(bulkFailure.find(". ")), plainFailure.substr(plainFailure.find(". ")));
    EXPECT_TRUE(fs::exists(dir / "Bulk" / "vltrcClass.XML"));
    EXPECT_FALSE(fs::exists(dir / "Bulk" / "vltrcInsp.XML"));
    EXPECT_EQ(state(bulk), state(plain)) << lastHoldsOne;
    EXPECT_EQ(bulkScroll, plainScroll) << lastHoldsOne;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace editor
