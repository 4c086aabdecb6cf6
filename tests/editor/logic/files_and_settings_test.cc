/*
 * Checks the editor's small file helpers against real files in a scratch folder, then the language
 * list and the paths built from it. The fixture writes and reads raw bytes, so byte order marks,
 * line ends and encodings are compared exactly as they lie on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/settings_file.h"
#include "platform/failures.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

class EditorFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::path(::testing::TempDir()) / ("editor_files_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the code under test opens the file.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  // In force from before SetUp until the test object goes; a test that needs another code page
  // sets its own inside it.
  text::ScopedCodePage utf8_{"UTF-8"};
};

TEST_F(EditorFilesTest, ReadUtf8FileByTheMark) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, and "a" is one.
  Write("bom", "\xEF\xBB\xBF" "a\xC3\xA4");
  Write("plain", "a\xC3\xA4");
  Write("bad", "\xEF\xBB\xBF" "a\xC3");
  Write("only-bom", "\xEF\xBB\xBF");
  EXPECT_EQ(ReadUtf8File(Path("bom"), true), "a\xC3\xA4");
  EXPECT_EQ(ReadUtf8File(Path("bom"), false), "\xEF\xBB\xBF" "a\xC3\xA4");
  // When the mark is asked for, a file without it gives an empty text, just like a broken, missing
  // or unreadable one. Without asking, the mark stays in the text as three ordinary bytes.
  EXPECT_EQ(ReadUtf8File(Path("plain"), true), "");
  EXPECT_EQ(ReadUtf8File(Path("plain"), false), "a\xC3\xA4");
  EXPECT_EQ(ReadUtf8File(Path("bad"), true), "");
  EXPECT_EQ(ReadUtf8File(Path("only-bom"), true), "");
  EXPECT_EQ(ReadUtf8File(Path("missing"), true), "");
  EXPECT_EQ(ReadUtf8File(dir_.string(), true), "");
}

TEST_F(EditorFilesTest, WriteUtf8FileConvertsFromTheCodePage) {
  text::ScopedCodePage cp1252("CP1252");
  WriteUtf8File(Path("bom.XML"), "K\xE4se\r\n", true);
  WriteUtf8File(Path("plain.XML"), "K\xE4se\r\n", false);
  EXPECT_EQ(Read("bom.XML"), "\xEF\xBB\xBFK\xC3\xA4se\r\n");
  EXPECT_EQ(Read("plain.XML"), "K\xC3\xA4se\r\n");
}

// An empty text neither truncates a file that exists nor creates a new one.
TEST_F(EditorFilesTest, WriteUtf8FileWritesNothingForAnEmptyText) {
  Write("kept.XML", "previous");
  WriteUtf8File(Path("kept.XML"), "", true);
  WriteUtf8File(Path("new.XML"), "", true);
  EXPECT_EQ(Read("kept.XML"), "previous");
  EXPECT_FALSE(fs::exists(Path("new.XML")));
}

TEST_F(EditorFilesTest, WriteUtf8FileIntoAMissingFolderFails) {
  try {
    WriteUtf8File(Path("German/vltrcClass.XML"), "x", false);
    FAIL() << "nothing raised";
  } catch (const platform::EFCreateError& failure) {
    EXPECT_EQ(failure.Message(),
              "Cannot create file \"" + Path("German/vltrcClass.XML") + "\". No such file or directory");
  }
}

TEST_F(EditorFilesTest, SettingsFileRoundTripAndLookupRules) {
  EXPECT_FALSE(ReadSettingsFile(Path("Parlivo.INI")).has_value());
  WriteSettingsFile(Path("Parlivo.INI"), {"English", ""});
  EXPECT_EQ(Read("Parlivo.INI"), "Original=English\r\nTranslated=\r\n");

  // The order of the lines and the case of the names do not matter, and the first of two equal
  // names wins: "german", not "French".
  Write("other.INI", "translated=Chinese \r\nORIGINAL=german\r\nOriginal=French\r\n");
  auto pair = ReadSettingsFile(Path("other.INI"));
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->original, "german");
  EXPECT_EQ(pair->translated, "Chinese ");  // untrimmed
}

TEST(FindLanguage, MatchesAWholeNameRegardlessOfCase) {
  text::TextList names = LanguageNames();
  EXPECT_EQ(FindLanguage(names, "german"), 12);
  EXPECT_EQ(FindLanguage(names, "ENGLISH"), 9);
  // The trailing blank that the settings file keeps is enough to make a language unknown.
  EXPECT_EQ(FindLanguage(names, "Chinese "), -1);
  EXPECT_EQ(FindLanguage(names, "Klingon"), -1);
  EXPECT_EQ(FindLanguage(names, ""), -1);
}

TEST(Catalogues, LanguagesAndPaths) {
  text::TextList entries = LanguageEntries();
  ASSERT_EQ(entries.size(), 32u);
  EXPECT_EQ(entries.front(), "Arabic=1256");
  EXPECT_EQ(entries.back(), "Ukrainian=1251");
  EXPECT_EQ(text::ValueOfName(entries, "chinese"), "936");
  // Positions count from zero, and names stand in the same order as the entries.
  EXPECT_EQ(LanguageNames()[29], "Taiwan");
  EXPECT_EQ(ResourceFilePath("/opt/p/", "Chinese", "vltrcInsp"), "/opt/p/Chinese/vltrcInsp.XML");
}

}  // namespace
}  // namespace editor
