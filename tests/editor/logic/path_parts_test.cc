// Language names and ResFile values become parts of paths beside the program: names
// that would reach outside the language folders are refused before any file is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Three dots are an ordinary file name, while one or two have a meaning in a path and are refused
// along with the empty name and anything holding a slash.
TEST(PathParts, OnlyPlainNamesPass) {
  for (const char* name : {"English", "Chinese", "vltrcClass", "a.b", "..."}) EXPECT_TRUE(IsPlainPathPart(name)) << name;
  for (const char* name : {"", ".", "..", "../Outside", "a/b", "/etc"}) EXPECT_FALSE(IsPlainPathPart(name)) << name;
  // The length is passed because the literal would otherwise end at the zero byte. A C file call
  // would stop there too and open "a" rather than the name that was checked.
  EXPECT_FALSE(IsPlainPathPart(std::string_view("a\0b", 3)));
}

class PathPartsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("path_parts_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app" / "English");
    fs::create_directories(root_ / "Outside");
    // A real resource file waits outside the program folder, so an import that followed
    // "../Outside" would succeed and add a row instead of failing for want of a file.
    std::ofstream(root_ / "Outside" / "vltrcClass.XML", std::ios::binary)
        << "<Resources>\r\n  <StrRes Name=\"x\" Text=\"outside\"/>\r\n";
    // The closing slash belongs to the folder, since the language name is appended to it directly.
    appDir_ = (root_ / "app").string() + "/";
    table_.CreateEmpty();
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  std::string appDir_;
  TResourceTable table_;
};

TEST_F(PathPartsFolder, ImportRefusesNamesOutsideTheLanguageFolders) {
  for (const char* language : {"../Outside", "", ".", ".."}) {
    try {
      ImportLanguage(table_, appDir_, language, "Original");
      // ADD_FAILURE lets the loop go on to the remaining names, where FAIL would leave the test at
      // the first.
      ADD_FAILURE() << language << " was imported";
    } catch (const platform::EFOpenError& failure) {
      EXPECT_EQ(failure.Message(), "\"" + std::string(language) + "\" is not the name of a language folder");
    }
  }
  EXPECT_EQ(table_.RowCount(), 0);
  // The refusal must not leave the table with its views suspended, or they would stay so after the
  // error.
  EXPECT_FALSE(table_.ViewsSuspended());
}

TEST_F(PathPartsFolder, ExportRefusesNamesOutsideTheLanguageFolders) {
  table_.BeginInsert();
  table_.SetFieldText("ResFile", "vltrcClass");
  table_.SetFieldText("ResID", "a");
  table_.PostRow();
  // The bytes are kept now so that the end of the test can show that no export has written to this
  // file.
  const std::string before = [&] {
    std::ifstream in(root_ / "Outside" / "vltrcClass.XML", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_THROW(ExportLanguage(table_, appDir_, "../Outside", "1252", false), platform::EFCreateError);
  EXPECT_THROW(ExportLanguage(table_, appDir_, "", "", false), platform::EFCreateError);

  // A ResFile from a table file is a file name too.
  table_.BeginInsert();
  // Seen from app/English, this value leads to Outside/vltrcClass.XML, the very file whose bytes
  // were kept.
  table_.SetFieldText("ResFile", "../../Outside/vltrcClass");
  table_.SetFieldText("ResID", "b");
  table_.PostRow();
  try {
    // The language is a good one this time, so the refusal has to come from the second row's
    // ResFile.
    ExportLanguage(table_, appDir_, "English", "1252", false);
    ADD_FAILURE() << "nothing raised";
  } catch (const platform::EFCreateError& failure) {
    EXPECT_EQ(failure.Message(), "\"../../Outside/vltrcClass\" is not the name of a resource file");
  }
  std::ifstream in(root_ / "Outside" / "vltrcClass.XML", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  EXPECT_FALSE(table_.ViewsSuspended());
}

}  // namespace
}  // namespace editor
