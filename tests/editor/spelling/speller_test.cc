// Spelling with real dictionaries: Debian's de_DE and es_ES (UTF-8), and one in
// ISO 8859-1 made here, through DICPATH; the personal word list; the check over
// a translation with its Original's words left alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "../table/table_test_support.h"
#include "editor/spelling/dictionaries.h"
#include "editor/spelling/personal_words.h"
#include "editor/spelling/speller.h"
#include "editor/spelling/spelling_check.h"
#include "platform/failures.h"

namespace editor::spelling {
namespace {

using testing::ScratchFolder;

// The language name is looked up without regard to case: "french" finds fr just as "German" finds
// de_DE. A name that leads to no dictionary gives an empty result, not an exception.
TEST(Dictionaries, LanguageFoldersMapToTheInstalledDictionaries) {
  const struct {
    const char* language;
    const char* dictionary;
  } cases[] = {{"German", "de_DE"}, {"french", "fr"}, {"Spanish", "es_ES"}, {"Russian", "ru_RU"}, {"English", "en_US"}};
  for (const auto& c : cases) {
    const auto found = FindDictionary(c.language);
    // Stops the test here when a dictionary is not installed, since the next line dereferences the
    // result.
    ASSERT_TRUE(found) << c.language;
    EXPECT_EQ(found->name, c.dictionary);
  }
  EXPECT_FALSE(FindDictionary("Japanese"));
  // A language name comes from a folder's name, so one that climbs out through ".." must find
  // nothing, and so must an empty one.
  EXPECT_FALSE(FindDictionary("../etc/passwd"));
  EXPECT_FALSE(FindDictionary(""));
}

TEST(Speller, KnowsWordsAndSuggestsInUtf8) {
  Speller german(*FindDictionary("German"));
  // The literal is split before the "e" because a hex escape takes every hex digit after it:
  // "\x9Fe" would be read as one number too large for a char.
  EXPECT_TRUE(german.Knows("Stra\xC3\x9F" "e"));
  EXPECT_TRUE(german.Knows("Datei"));
  EXPECT_FALSE(german.Knows("Dattei"));
  // The second argument caps the list. The wanted word is looked for anywhere in it, since its
  // rank depends on the installed dictionary.
  const auto suggestions = german.Suggest("Dattei", 5);
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "Datei"), suggestions.end());
  EXPECT_LE(suggestions.size(), 5u);
}

// A dictionary whose SET line names a byte encoding: words go in and come out
// converted.
TEST(Speller, ConvertsWordsToTheDictionarysEncoding) {
  ScratchFolder folder;
  // FC and DF are "ü" and "ß" in ISO 8859-1, one byte each. TRY lists the letters to be tried when
  // suggestions are made, so both belong in it.
  folder.Write("xx_LATIN.aff", "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\xFC\xDF\n");
  // The first line of a .dic file is the number of words, here 3; it has to follow when words are
  // added.
  folder.Write("xx_LATIN.dic", "3\nGr\xFC\xDF" "e\nStra\xDF" "e\nWort\n");
  ASSERT_EQ(::setenv("DICPATH", folder.Path("").c_str(), 1), 0);
  // DICPATH is needed for the lookup only: the result carries what the Speller needs to open the
  // files. It is unset before the assertion, so a failed lookup does not leave it set for later
  // tests.
  const auto files = FindDictionary("xx_LATIN");
  ::unsetenv("DICPATH");
  ASSERT_TRUE(files);
  Speller speller(*files);
  EXPECT_EQ(speller.Encoding(), "ISO8859-1");
  // The UTF-8 bytes C3 BC C3 9F have to become FC DF before the dictionary can find the word.
  EXPECT_TRUE(speller.Knows("Gr\xC3\xBC\xC3\x9F" "e"));
  EXPECT_FALSE(speller.Knows("Gr\xC3\xBCsse"));
  EXPECT_FALSE(speller.Knows("\xE4\xB8\xAD"));  // no such character in the encoding
  const auto suggestions = speller.Suggest("Strase");
  // Suggestions are converted back: the dictionary's single byte DF is expected here as C3 9F.
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "Stra\xC3\x9F" "e"), suggestions.end());
}

TEST(Speller, AMissingDictionaryFileFailsWithItsName) {
  try {
    // Both files are missing, and the message is expected to name the .aff file.
    Speller({"none", "/nonexistent/none.aff", "/nonexistent/none.dic"});
    FAIL();
  } catch (const platform::EFOpenError& failure) {
    EXPECT_STREQ(failure.what(), "Cannot open file \"/nonexistent/none.aff\". No such file or directory");
  }
}

TEST(PersonalWords, AreReadToleratingDamageAndAppendedWithoutLosingAnything) {
  ScratchFolder folder;
  const std::string path = folder.Path("words.txt");
  EXPECT_TRUE(ReadPersonalWords(path).words.empty());  // none yet: no trouble
  EXPECT_TRUE(ReadPersonalWords(path).trouble.empty());
  // One line for each kind of input: a byte order mark with CR LF, a comment, a blank line, blanks
  // around a word, a byte that is no UTF-8, and a last line without a line end.
  folder.Write("words.txt", "\xEF\xBB\xBFParlivo\r\n# a comment\n\n  Kestrix  \nbad\xFF\nlast");
  PersonalWords read = ReadPersonalWords(path);
  EXPECT_EQ(read.words, (std::vector<std::string>{"Parlivo", "Kestrix", "last"}));
  ASSERT_EQ(read.trouble.size(), 1u);
  EXPECT_EQ(read.trouble[0], path + ":5: not a word in UTF-8, left out");

  AppendPersonalWord(path, "Gr\xC3\xBC\xC3\x9F" "li");
  // The old last line had no line end, so one is added first; otherwise the file would end in
  // "lastGrüßli". The damaged line, the comment and the byte order mark stay as they were.
  EXPECT_EQ(folder.Read("words.txt"), "\xEF\xBB\xBFParlivo\r\n# a comment\n\n  Kestrix  \nbad\xFF\nlast\nGr\xC3\xBC\xC3\x9F" "li\n");
  // Each of these could not be read back as the one word that was added: "line\nbreak", for one,
  // would come back as two.
  for (const char* refused : {"", "two words", "line\nbreak", "\xFF"}) {
    EXPECT_THROW(AppendPersonalWord(path, refused), platform::EConvertError) << refused;
  }
  EXPECT_THROW(AppendPersonalWord(folder.Path("no/such/folder/words.txt"), "x"), platform::EFCreateError);
  // A folder where the file should be: trouble, no crash.
  std::filesystem::create_directory(folder.Path("folder.txt"));
  EXPECT_EQ(ReadPersonalWords(folder.Path("folder.txt")).trouble.size(), 1u);
}

TEST(SpellingCheck, FlagsUnknownWordsButNotTheOriginalsOrMachineText) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.Path("German"));
  // The personal words of a language are in words.txt in its folder, under the root given to
  // ForLanguage.
  folder.Write("German/words.txt", "Parlivo\n");
  const auto speller = Speller::ForLanguage("German", folder.Path(""));
  ASSERT_TRUE(speller);
  SpellingCheck check(*speller);
  const struct {
    const char* original;
    const char* translated;
    std::vector<std::string> unknown;
  } cases[] = {
      {"Open the file", "Die Dattei &amp;&#246;ffnen", {"Dattei"}},
      {"Export to Kestrix", "Nach Kestrix exportieren", {}},                  // a name of the Original
      {"About Parlivo", "\xC3\x9C" "ber Parlivo", {}},                        // a personal word
      {"Page %d of %s", "Seite %d von %s", {}},
      {"Save as CSV file", "Als CSV-Datei speichern", {}},                    // a compound with an abbreviation
      {"The file exists.&#13;&#10;Replace?", "Die Datei existirt.&#13;&#10;Ersetzen?", {"existirt"}},
      {"Call MyReport.Print", "MyReport.Print aufrufen", {}},
  };
  for (const auto& c : cases) {
    const checks::Findings findings = check.Check(c.original, c.translated, 0);
    std::vector<std::string> unknown;
    for (const checks::Finding& finding : findings) {
      EXPECT_EQ(finding.kind, checks::CheckKind::Spelling);
      EXPECT_EQ(finding.severity, checks::Severity::Information);
      // The message starts with the word in single quotes. For 'Dattei' the closing quote is at 7,
      // so 6 characters are taken from position 1. A word with an apostrophe would be cut short
      // here.
      unknown.push_back(finding.message.substr(1, finding.message.find('\'', 1) - 1));
    }
    EXPECT_EQ(unknown, c.unknown) << c.translated;
  }
  const checks::Findings findings = check.Check("Open", "Dattei", 2);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_TRUE(findings[0].message.starts_with("'Dattei' is not in the de_DE dictionary (perhaps: ")) << findings[0].message;

  // The check was built before this call and still accepts the word afterwards, so it asks the
  // speller anew on each run. The word also goes to the file, on a line of its own.
  speller->AddToPersonalWords("Dattei");
  EXPECT_TRUE(check.Check("Open", "Dattei").empty());
  EXPECT_EQ(folder.Read("German/words.txt"), "Parlivo\nDattei\n");
}

}  // namespace
}  // namespace editor::spelling
