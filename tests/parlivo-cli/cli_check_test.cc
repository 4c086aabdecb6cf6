// parlivo-cli check and stats through the real binary: finding lines, summary,
// exit status, and the progress table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli_test_support.h"

namespace cli_testing {
namespace {

using namespace std::string_literals;

// Runs the check over the Spanish folder as it stands, so the expected lines and totals follow
// that folder's contents and must be changed together with it. Errors are present, which makes the
// exit status 1.
TEST(CliCheck, TheTranslationInProgressShowsItsMistakes) {
  LanguageFolders folders({"English", "Spanish"});
  const auto run = folders.Run({"check", "English", "Spanish"});
  EXPECT_EQ(run.exitCode, 1) << run.standardError;
  const auto lines = Lines(run.standardOutput);
  const char* expected[] = {
      "English/vltrcDesgn.XML:64: warning: untranslated: dsgTipOfDay: the string has no translation yet",
      "Spanish/vltrcClass.XML:53: error: format: clsPageOfPages: %s takes a string where %d of the original takes an "
      "integer (argument 1)",
      "Spanish/vltrcDesgn.XML:13: warning: accelerator: dsgCopy: the accelerator &C of the original is lost: mark a "
      "letter with &amp;",
      "Spanish/vltrcDesgn.XML:20: error: markup: dsgFindReplaceTitle: a raw '&' makes the file malformed: write &amp; "
      "(character 8)",
      "Spanish/vltrcDesgn.XML:51: error: accelerator: dsgSaveAs: the translation has 2 accelerators (&G, &c) where the "
      "original has one (&a)",
      "Spanish/vltrcInsp.XML:30: warning: untranslated: insHintDisplayFormat: the translation is empty",
  };
  // Each expected line must match a whole output line but may stand anywhere, so other findings
  // and their order are left open. Only the summary has a fixed place, at the end.
  for (const char* line : expected) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.standardOutput;
  }
  // The 31 warnings are 27 untranslated strings and 4 others. The stats test below counts the same
  // folders and has to agree: 27 untranslated, 4 errors, 4 warnings.
  EXPECT_EQ(lines.back(), "Spanish against English: 296 strings, 4 errors, 31 warnings (each finding counted; 27 of "
                         "the warnings: untranslated)");
}

// The whole output is compared here, not just its last line, so a single finding would fail the
// test. Chinese does have findings for information, which must therefore stay hidden until asked
// for. With --quiet the summary goes too and nothing is left.
TEST(CliCheck, CleanLanguagesPassWithOnlyTheSummary) {
  LanguageFolders folders({"English", "Chinese", "Japanese"});
  for (const char* language : {"Chinese", "Japanese"}) {
    const auto run = folders.Run({"check", "English", language});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, std::string(language) + " against English: 296 strings, 0 errors, 0 warnings\n");
  }
  EXPECT_EQ(folders.Run({"check", "--quiet", "English", "Chinese"}).standardOutput, "");
}

TEST(CliCheck, KindsCanBeChosenAndWarningsMadeToFail) {
  LanguageFolders folders({"English"});
  folders.WriteLanguage("Spanish", {{"a", "Hola."}, {"b", "Página &lt; %s"}});
  folders.WriteLanguage("Basque", {{"a", "Kaixo"}, {"b", "Orria %d"}});  // only warnings
  folders.WriteLanguage("Latin", {{"a", "Salve."}, {"b", "Pagina %d"}, {"z", "Extra"}});
  folders.WriteLanguage("Source", {{"a", "Hello."}, {"b", "Page %d"}});

  auto run = folders.Run({"check", "--only=format", "Source", "Spanish"});
  EXPECT_EQ(run.exitCode, 1);
  // Arguments are counted from 0: the lone %s of b faces the lone %d of the original, hence
  // argument 0.
  EXPECT_EQ(run.standardOutput,
            "Spanish/vltrcClass.XML:4: error: format: b: %s takes a string where %d of the original takes an integer "
            "(argument 0)\n"
            "Spanish against Source: 2 strings, 1 error, 0 warnings (each finding counted)\n");
  // The kinds may follow the option after a space as well as after '='. With its format error
  // skipped, the same Spanish folder passes with status 0.
  run = folders.Run({"check", "--skip", "format,markup", "Source", "Spanish"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.standardOutput).back(), "Spanish against Source: 2 strings, 0 errors, 0 warnings");

  run = folders.Run({"check", "Source", "Basque"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.standardOutput).at(0),
            "Basque/vltrcClass.XML:3: warning: punctuation: a: the original ends with '.', the translation does not");
  // The same folders gave 0 just above; --strict alone turns the warnings into a failure.
  EXPECT_EQ(folders.Run({"check", "--strict", "Source", "Basque"}).exitCode, 1);

  // A string only the translation has points to the translation's line.
  run = folders.Run({"check", "Source", "Latin"});
  EXPECT_EQ(Lines(run.standardOutput).at(0),
            "Latin/vltrcClass.XML:5: warning: only-in-translation: z: the original language has no string of this "
            "name: it is left over or misnamed");

  // One unknown kind refuses the whole run, even beside a valid one. Status 2 keeps a wrong
  // command line apart from status 1, which means the check found something.
  run = folders.Run({"check", "--only", "format,typos", "Source", "Spanish"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(Lines(run.standardError).at(0),
            "parlivo-cli check: 'typos' is no kind of check; the kinds are format, accelerator, markup, blanks, "
            "punctuation, untranslated, unchanged, only-in-translation, stale, spelling, inconsistent, numbers, "
            "doubled-word, brackets, half-width-colon");
}

// The lines come from the translation's file read as the import reads it: a UTF-16
// file with its mark counts its own lines, and a code-page file its identifiers read
// in that code page.
TEST(CliCheck, AWideOrCodePageTranslationIsPointedAtOnItsOwnLines) {
  LanguageFolders folders({});
  folders.WriteLanguage("Source", {{"a", "Hello."}, {"b", "Page %d"}});
  folders.WriteLanguage("Basque", {{"a", "Kaixo"}, {"b", "Orria %d"}});
  std::string wide = "\xFF\xFE";
  // The s suffix matters: looping over a plain literal would also take in its closing NUL and add
  // a stray character to the file.
  for (char c : "<?xml version=\"1.1\" encoding=\"utf-16\"?>\r\n<Resources>\r\n\r\n"
                "  <StrRes Name=\"b\" Text=\"Orria %d\"/>\r\n  <StrRes Name=\"a\" Text=\"Kaixo\"/>\r\n"s) {
    // Low byte first, as the FF FE mark announces. A zero high byte is enough because the text is
    // all ASCII.
    wide += c;
    wide += '\0';
  }
  folders.Write("Basque/vltrcClass.XML", wide);
  // The name is given in bytes of code page 1250 and expected back in UTF-8: BF F3 B3 E6 become C5
  // BC, C3 B3, C5 82, C4 87.
  folders.Write("Polish/vltrcDesgn.XML",
                "<Resources CodePage=\"1250\">\r\n<StrRes Name=\"Za\xBF\xF3\xB3\xE6\" Text=\"G\xEA\x9C\"/>\r\n");
  // Gives Polish the rest of the four resource files without any strings, so its one string is the
  // one in vltrcDesgn.XML.
  for (const char* file : {"vltrcClass", "vltrcExports", "vltrcInsp"}) folders.WriteResourceFile("Polish", file, {});

  auto run = folders.Run({"check", "Source", "Basque"});
  EXPECT_EQ(Lines(run.standardOutput).at(0),
            "Basque/vltrcClass.XML:5: warning: punctuation: a: the original ends with '.', the translation does not");
  run = folders.Run({"check", "--only", "only-in-translation", "Source", "Polish"});
  EXPECT_EQ(Lines(run.standardOutput).at(0),
            "Polish/vltrcDesgn.XML:2: warning: only-in-translation: Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87: the original "
            "language has no string of this name: it is left over or misnamed");
}

TEST(CliStats, ProgressPerFileAndInTotal) {
  LanguageFolders folders({"English", "Spanish"});
  const auto run = folders.Run({"stats", "English", "Spanish"});
  // Unlike check, stats returns 0 although it counts 4 errors.
  EXPECT_EQ(run.exitCode, 0);
  // Percentages are cut, not rounded: 269 of 296 is 90.87 and shows as 90.8, 56 of 72 is 77.77 and
  // shows as 77.7. So 100.0 appears only when every string is translated.
  EXPECT_EQ(run.standardOutput,
            "Spanish against English\n"
            "file           strings  translated  untranslated  errors  warnings  stale  obsolete     done\n"
            "vltrcClass          72          72             0       1         1      0         0  100.0 %\n"
            "vltrcDesgn          76          73             3       2         3      0         0   96.0 %\n"
            "vltrcExports        72          56            16       1         0      0         0   77.7 %\n"
            "vltrcInsp           76          68             8       0         0      0         0   89.4 %\n"
            "total              296         269            27       4         4      0         0   90.8 %\n"
            "errors, warnings: strings with at least one (warnings: untranslated and stale strings aside); check counts each "
            "finding\n");
  EXPECT_PRED2(Holds, folders.Run({"stats", "--help"}).standardOutput, "per resource file and in total");
}

// One string with two errors and two warnings: check counts its findings, stats the
// string, and each says so.
TEST(CliStats, ItsTotalsAndChecksSayWhatTheyCount) {
  LanguageFolders folders({});
  folders.WriteLanguage("Source", {{"a", "&amp;Page %d of %s"}, {"b", "Empty"}});
  folders.WriteLanguage("Basque", {{"a", "Orria %s &amp; %d & "}, {"b", ""}});
  auto run = folders.Run({"check", "Source", "Basque"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Lines(run.standardOutput).back(),
            "Basque against Source: 2 strings, 3 errors, 3 warnings (each finding counted; 1 of the warnings: "
            "untranslated)");
  run = folders.Run({"stats", "Source", "Basque"});
  // The 3 errors that check counted sit in one string, so the column says 1. Of its 3 warnings the
  // untranslated b is left aside, and the other 2 also make 1 string. The total is at index 3
  // because the title, the header and a single file row come before it.
  EXPECT_EQ(Lines(run.standardOutput).at(3),
            "total                2           1             1       1         1      0         0   50.0 %");
  EXPECT_PRED2(Holds, Lines(run.standardOutput).at(4), "errors, warnings: strings with at least one");
}

}  // namespace
}  // namespace cli_testing

namespace cli_testing {
namespace {

// Naming the kind with --only is enough to show it, without --information, and even --strict
// leaves the status at 0.
TEST(CliCheck, InformationIsShownWhenAskedForAndNeverFails) {
  LanguageFolders folders({"English", "Chinese"});
  auto run = folders.Run({"check", "--only", "inconsistent", "--strict", "English", "Chinese"});
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::string> lines = Lines(run.standardOutput);
  // Must stop the test on failure, since lines[0] and lines[4] are read unchecked below. Four
  // findings and the summary make five.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Chinese/vltrcInsp.XML:5: info: inconsistent: insAlignLeft: the same original is also "
                      "translated as \"左\"");
  EXPECT_EQ(lines[4], "Chinese against English: 296 strings, 0 errors, 0 warnings, 4 for information");
  run = folders.Run({"check", "--information", "--quiet", "English", "Chinese"});
  // Chinese has no errors or warnings and --quiet drops the summary, so only the same four
  // information lines remain.
  EXPECT_EQ(Lines(run.standardOutput).size(), 4u);
}

}  // namespace
}  // namespace cli_testing
