// parlivo-cli check --spelling through the real binary, with Debian's German
// dictionary: the words it lists, the personal word list, a language without a
// dictionary, and an exit status that information does not change.
#include <gtest/gtest.h>

#include <string>

#include "cli_test_support.h"

namespace cli_testing {
namespace {

TEST(CliSpelling, ListsUnknownWordsAsInformation) {
  LanguageFolders folders({});
  folders.WriteLanguage("Source", {{"open", "&amp;Open the file"}, {"about", "About Kestrix"}, {"page", "Page %d of %d"}});
  folders.WriteLanguage("German", {{"open", "Die Dattei &amp;&#246;ffnen"}, {"about", "\xC3\x9C" "ber Kestrix"},
                                   {"page", "Seite %d von %d"}});
  auto run = folders.Run({"check", "--spelling", "Source", "German"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  const auto lines = Lines(run.standardOutput);
  ASSERT_EQ(lines.size(), 2u) << run.standardOutput;
  EXPECT_TRUE(lines[0].starts_with(
      "German/vltrcClass.XML:3: info: spelling: open: 'Dattei' is not in the de_DE dictionary (perhaps: "))
      << lines[0];
  EXPECT_EQ(lines[1], "German against Source: 3 strings, 0 errors, 0 warnings, 1 unknown word");

  // Without the option the output is as it always was; --only spelling turns it on.
  EXPECT_EQ(folders.Run({"check", "Source", "German"}).standardOutput,
            "German against Source: 3 strings, 0 errors, 0 warnings\n");
  run = folders.Run({"check", "--only", "spelling", "--quiet", "Source", "German"});
  EXPECT_EQ(Lines(run.standardOutput).size(), 1u);

  // "Add to dictionary" writes the personal word list; the check reads it.
  folders.Write("German/words.txt", "Dattei\n");
  run = folders.Run({"check", "--spelling", "Source", "German"});
  EXPECT_EQ(run.standardOutput, "German against Source: 3 strings, 0 errors, 0 warnings, 0 unknown words\n");
}

TEST(CliSpelling, SaysOnceWhenTheLanguageHasNoDictionaryOrItsWordListIsDamaged) {
  LanguageFolders folders({});
  folders.WriteLanguage("Source", {{"a", "One"}, {"b", "Two"}});
  folders.WriteLanguage("Basque", {{"a", "Bat"}, {"b", "Bi"}});
  auto run = folders.Run({"check", "--spelling", "Source", "Basque"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardError, "parlivo-cli check: no spelling dictionary for Basque: its spelling is not checked\n");
  EXPECT_EQ(run.standardOutput, "Basque against Source: 2 strings, 0 errors, 0 warnings, 0 unknown words\n");

  folders.WriteLanguage("German", {{"a", "Eins"}, {"b", "Zwie"}});
  folders.Write("German/words.txt", "gut\n\xFF\xFE\n");
  run = folders.Run({"check", "--spelling", "Source", "German"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.standardError).size(), 1u);
  EXPECT_PRED2(Holds, run.standardError, "German/words.txt:2: not a word in UTF-8, left out");
  EXPECT_PRED2(Holds, run.standardOutput, "'Zwie' is not in the de_DE dictionary");
}

}  // namespace
}  // namespace cli_testing
