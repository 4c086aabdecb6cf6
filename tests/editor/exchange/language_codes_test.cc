// The catalogue's languages as PO and XLIFF name them, and whether a file's
// language fits the one it is imported into.
#include "editor/exchange/language_codes.h"

#include <gtest/gtest.h>

#include "editor/logic/catalogues.h"

namespace editor::exchange {
namespace {

// Checks the mapping between catalogue language names and their codes in both directions, then the
// looser question of whether a file's code fits a chosen language. An empty string stands for no
// match both ways.
TEST(LanguageCodes, EveryCatalogueLanguageHasACode) {
  for (const std::string& name : LanguageNames()) EXPECT_FALSE(LanguageCode(name).empty()) << name;
  EXPECT_EQ(LanguageCode("German"), "de");
  EXPECT_EQ(LanguageCode("chinese"), "zh_CN");
  EXPECT_EQ(XmlLanguageCode("Chinese"), "zh-CN");
  EXPECT_EQ(XmlLanguageCode("Brazil"), "pt-BR");
  EXPECT_EQ(LanguageCode("Klingon"), "");
  // Two languages sharing one XML code would break this round trip, since both would come back as
  // one name.
  for (const std::string& name : LanguageNames()) EXPECT_EQ(LanguageNameOfCode(XmlLanguageCode(name)), name);
  EXPECT_EQ(LanguageNameOfCode("zh_cn"), "Chinese");
  EXPECT_EQ(LanguageNameOfCode("x-Klingon"), "Klingon");
  EXPECT_EQ(LanguageNameOfCode("en-US"), "English");
  EXPECT_EQ(LanguageNameOfCode("zh-HK"), "");
  EXPECT_EQ(LanguageNameOfCode("tlh"), "");
}

TEST(LanguageCodes, AFileFitsALanguageByItsPrimaryCode) {
  // A missing file code or a language without a code counts as fitting. Region is ignored: zh-TW
  // fits Chinese (zh_CN), though LanguageNameOfCode gives no name for zh-HK.
  const struct {
    const char* code;
    const char* language;
    bool fits;
  } cases[] = {
      {"de", "German", true},       {"de_DE", "German", true},  {"de-CH", "Swiss", true},
      {"DE", "German", true},       {"fr", "German", false},    {"zh-TW", "Chinese", true},
      {"", "German", true},         {"de", "Klingon", true},    {"x-German", "German", false},
      {"ja_JP.UTF-8", "Japanese", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeFitsLanguage(c.code, c.language), c.fits) << c.code << " " << c.language;
}

}  // namespace
}  // namespace editor::exchange
