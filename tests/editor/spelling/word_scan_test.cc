// The words of a translation that spelling looks at, and what it leaves alone.
#include "editor/spelling/word_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor::spelling {
namespace {

// Reduces the scan to the texts of the words, so that the table below can list plain strings; the
// places of the words are tested separately.
std::vector<std::string> Words(const std::string& plain) {
  std::vector<Word> words;
  ScanWords(plain, words);
  std::vector<std::string> texts;
  for (const Word& word : words) texts.push_back(word.text);
  return texts;
}

TEST(WordScan, LeavesOutWhatNoDictionaryKnows) {
  // An empty list means that the whole text is passed over. Mixed rows show that leaving out one
  // piece does not swallow its neighbours: "Siehe" and "oder" survive between an address, a path
  // and a file name.
  const struct {
    const char* plain;
    std::vector<std::string> words;
  } cases[] = {
      {"Datei &\xC3\xB6" "ffnen", {"Datei", "\xC3\xB6" "ffnen"}},                   // accelerator dropped
      {"Spe&ichern unter...", {"Speichern", "unter"}},
      {"Tom && Jerry", {"Tom", "Jerry"}},
      {"Seite %d von %s, %0:s %-8.2f %%", {"Seite", "von"}},                       // Format items
      {"a&nbsp;b &amp; &#169; text", {"text"}},                                    // entities written loosely
      {"MyReport iPhone PDF HTML5 field_name x2 Win32", {}},                       // identifiers
      {"Siehe http://example.com/a oder info@example.com, C:\\Temp, report.xml", {"Siehe", "oder"}},
      {"l'homme l\xE2\x80\x99" "ami E-Mail -dash- 'quoted'", {"l'homme", "l\xE2\x80\x99" "ami", "E-Mail", "dash", "quoted"}},
      {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xD0\xBD\xD0\xB5 \xD0\xBD\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB5\xD0\xBD",  // Файл не найден
       {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "\xD0\xBD\xD0\xB5", "\xD0\xBD\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB5\xD0\xBD"}},
      {"a I \xE2\x80\x94 \xF0\x9F\x98\x80 \xE2\x80\x9CZitat\xE2\x80\x9D", {"Zitat"}},  // single letters, dash, emoji, quotes
      {"Zeile\nzwei\tdrei", {"Zeile", "zwei", "drei"}},
      {"\xFF\xFEkaputt", {"kaputt"}},                                             // bytes that are no UTF-8
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.plain), c.words) << c.plain;
}

// Places are byte offsets into the text as given, accelerator included. In "Das &Fenster" the "&"
// is at 4 and the text ends at 12, so the range spans 8 bytes while the word has 7. Whoever
// replaces the range replaces the "&" with it.
TEST(WordScan, WordsKeepTheirPlaceInThePlainText) {
  std::vector<Word> words;
  ScanWords("Das &Fenster", words);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1].begin, 4u);
  EXPECT_EQ(words[1].end, 12u);
  EXPECT_EQ(words[1].text, "Fenster");
}

}  // namespace
}  // namespace editor::spelling
