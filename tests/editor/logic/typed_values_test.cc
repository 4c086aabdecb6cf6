// What the editor takes at the user's word, checked before it goes anywhere: a typed
// language name (only a name of the list, never one with a control character, in the
// settings file neither), a text against its field's width, and an import's word on
// the texts and identifiers it had to cut.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/logic/catalogues.h"
#include "editor/plain_text/stored_width.h"
#include "editor/logic/language_choice.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/settings_file.h"
#include "editor/table/resource_table.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives each test a scratch folder of its own, made before the test and removed with everything in
// it afterwards.
class TypedValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCodePage("UTF-8");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }
  // Binary mode, so that line ends can be compared byte for byte. A file that does not open reads
  // as an empty string.
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A stream does not create folders, so the parent is made first. The temporary stream closes at
  // the end of its statement, and the bytes are on file before the import reads them.
  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }

  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir_ = fs::temp_directory_path() / ("typed_values_test_" + std::to_string(::getpid()));
};

// The whole name has to match, though case does not matter. Nothing is trimmed, so a trailing
// blank is enough for a refusal, and the refusal quotes the name as typed.
TEST(ChooseLanguage, TakesOnlyAWholeNameOfTheList) {
  const struct {
    std::string typed;
    int index;
    std::string refusal;
  } cases[] = {
      {"French", 11, ""},
      {"fReNcH", 11, ""},
      {"F", -1, "\"F\" names no language of the list; nothing imported"},
      {"French ", -1, "\"French \" names no language of the list; nothing imported"},
      {"Spanish/..", -1, "\"Spanish/..\" names no language of the list; nothing imported"},
      {"", -1, "\"\" names no language of the list; nothing imported"},
  };
  for (const auto& c : cases) {
    const LanguageChoice choice = ChooseLanguage(LanguageNames(), c.typed);
    EXPECT_EQ(choice.index, c.index) << c.typed;
    EXPECT_EQ(choice.refusal, c.refusal) << c.typed;
  }
  // These get a refusal of their own that does not repeat the typed name. The s suffix matters for
  // the last one: without it the string would end at the NUL and be plain "Fr".
  for (const std::string& typed : {"Fr\nench"s, "French\r"s, "\tFrench"s, "Fr\x7F" "ench"s, "Fr\0ench"s}) {
    const LanguageChoice choice = ChooseLanguage(LanguageNames(), typed);
    EXPECT_EQ(choice.index, -1);
    EXPECT_EQ(choice.refusal,
              "A language name cannot hold a line break or another control character; nothing imported");
  }
}

TEST_F(TypedValuesTest, TheSettingsFileTakesNoNameWithAControlCharacter) {
  // Written as it stands, the first name would break the Original line in two. Both names are left
  // out, but their keys stay, so the file still reads back as a pair.
  WriteSettingsFile(Path("Parlivo.INI"), {"Eng\r\nlish", "Chinese\t"});
  EXPECT_EQ(Read("Parlivo.INI"), "Original=\r\nTranslated=\r\n");
  const std::optional<LanguagePair> pair = ReadSettingsFile(Path("Parlivo.INI"));
  ASSERT_TRUE(pair.has_value());
  // The pair read back must not select a language by accident.
  EXPECT_EQ(FindLanguage(LanguageNames(), pair->original), -1);
  WriteSettingsFile(Path("Parlivo.INI"), {"English", "Chinese"});
  EXPECT_EQ(Read("Parlivo.INI"), "Original=English\r\nTranslated=Chinese\r\n");
}

// The limit itself still fits: 250 bytes pass and 251 do not. Bytes count, not characters, so 83
// letters and one three-byte character make 86.
TEST(WidthUseByText, CountsTheBytesAsTheTableStoresThem) {
  const struct {
    std::string text;
    std::size_t bytes;
    bool fits;
  } cases[] = {
      {"", 0, true},
      {std::string(250, 'a'), 250, true},
      {std::string(251, 'a'), 251, false},
      {std::string(83, 'x') + "\xE4\xB8\xAD", 86, true},  // a Chinese character takes three bytes
      {"ab\0cd"s + std::string(300, 'x'), 2, true},     // the table cuts at a NUL
  };
  for (const auto& c : cases) {
    const plain_text::WidthUse fit = plain_text::UseOfWidthByText(c.text, 250);
    EXPECT_EQ(fit.bytes, c.bytes);
    EXPECT_EQ(fit.Fits(), c.fits);
  }
  // 294 - 250 = 44 is the excess the message names.
  EXPECT_EQ(plain_text::UseOfWidthByText(std::string(294, 'a'), 250).Refusal(), "The text takes 294 bytes, 44 more than the field's 250");
  EXPECT_EQ(plain_text::UseOfWidthByText("abc", 250).Counter(), "3/250");
}

TEST_F(TypedValuesTest, AnImportNamesTheTextsAndIdentifiersItHadToCut) {
  // All texts below are ASCII, so one letter is one byte and the lengths are exact under the code
  // page named here.
  const std::string head = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";
  auto line = [](const std::string& id, const std::string& text) {
    return "  <StrRes Name=\"" + id + "\" Text=\"" + text + "\"/>\r\n";
  };
  std::string desgn = head + line("dsgShort", "fits") + line("dsgFull", std::string(250, 'f'));
  // Four texts one byte too long, because the report names three and counts the rest as "and 1
  // more". dsgFull, at exactly 250, must not appear.
  for (const char* id : {"dsgA", "dsgB", "dsgC", "dsgD"}) desgn += line(id, std::string(251, 'l'));
  // One byte over the identifier's 40, with a text that fits, so it counts only among the
  // identifiers.
  desgn += line(std::string(41, 'i'), "a long identifier") + "</Resources>\r\n";
  // The other files hold one short string each, so vltrcDesgn is the only name in the report.
  for (std::string_view file : ResourceFiles) {
    Write("German/" + std::string(file) + ".XML",
          file == "vltrcDesgn" ? desgn : head + line("ok", "fine") + "</Resources>\r\n");
  }
  TResourceTable table;
  table.CreateEmpty();
  ImportReport report;
  ImportLanguage(table, dir_.string() + "/", "German", "Translated", ImportOptions{}, report);
  EXPECT_EQ(report.StatusText(),
            "vltrcDesgn: 4 texts longer than the field's 250 bytes, cut (dsgA, dsgB, dsgC and 1 more), "
            "1 identifier longer than the field's 40 bytes, cut (" + std::string(41, 'i') + ")");
  // FieldText takes no row, it reads the one found here; hence the test stops if the row is not
  // there.
  ASSERT_TRUE(table.FindRow("vltrcDesgn", "dsgA"));
  EXPECT_EQ(table.FieldText("Translated"), std::string(250, 'l'));  // the field's width stays
}

}  // namespace
}  // namespace editor
