// parlivo-cli on a new version of the English (tests/fixtures/new_version): check
// and stats find the changed, added and removed strings; purge-obsolete deletes the
// removed ones, under the editor's folder lock; a damaged record is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "cli_test_support.h"
#include "new_version.h"
#include "platform/files.h"
#include "platform/folder_lock.h"

namespace cli_testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder. The member folders is built before SetUp runs, so its
// directory exists when LayOut is given it, and changes made by one test do not reach the next.
class CliNewVersion : public ::testing::Test {
 protected:
  void SetUp() override { new_version::LayOut(new_version::FixtureDir(PK_SOURCE_DIR_DEFAULT), folders.Dir()); }

  // The identifiers of the finding lines of `kind` in `output`, and where they point.
  static std::set<std::string> IdsOf(const std::string& output, const std::string& kind, const std::string& language) {
    std::set<std::string> ids;
    // The first group is the language folder, the second the identifier: "German/vltrcDesgn.XML:8:
    // warning: stale: dsgSaveAs: ..." gives "German" and "dsgSaveAs". The text of kind goes into
    // the pattern unescaped, so it must hold no characters special to a regex; a hyphen, as in
    // only-in-translation, is fine here.
    const std::regex line("^(\\w+)/vltrc\\w+\\.XML:[0-9]+: warning: " + kind + ": (\\w+): .*");
    for (const std::string& text : Lines(output)) {
      std::smatch match;
      // The pattern must match the whole line, so the summary and findings of other kinds are
      // skipped.
      if (!std::regex_match(text, match, line)) continue;
      // A finding in the wrong language fails the test, but its identifier is still collected, so
      // the comparison of the sets also shows it.
      EXPECT_EQ(match[1], language) << text;
      ids.insert(match[2]);
    }
    return ids;
  }

  // The total line of stats' output.
  static std::string TotalLine(const std::string& output) {
    for (const std::string& text : Lines(output)) {
      // A search from the end limited to position 0 tests for a prefix, so "total " further along
      // a line does not count.
      if (text.rfind("total ", 0) == 0) return text;
    }
    // A text rather than an empty string, so that a failed comparison says what is absent.
    return "(no total line)";
  }

  // The empty list is spelled out because plain braces would select the default argument and copy
  // the English and Chinese samples into the folder.
  LanguageFolders folders{std::initializer_list<const char*>{}};
};

TEST_F(CliNewVersion, CheckAndStatsFindTheChangedTheAddedAndTheRemoved) {
  const auto stale = folders.Run({"check", "--only", "stale", "English", "German"});
  EXPECT_EQ(stale.exitCode, 0) << stale.standardError;
  EXPECT_EQ(IdsOf(stale.standardOutput, "stale", "German"), new_version::kChanged);
  // IdsOf drops repeated identifiers and lines that do not fit its pattern; counting the lines
  // catches both. The one extra line is the summary.
  EXPECT_EQ(Lines(stale.standardOutput).size(), new_version::kChanged.size() + 1) << "only the stale lines and the summary";
  EXPECT_PRED2(Holds, stale.standardOutput,
               "German/vltrcDesgn.XML:8: warning: stale: dsgSaveAs: the original changed since the translation was "
               "made: it was \"&amp;Save as...\", it is now \"Save &amp;as...\"\n");

  // A string without a translation is reported at its place in the original, one without an
  // original at its place in the translation. Hence the different languages in the two
  // comparisons.
  const auto all = folders.Run({"check", "English", "German"});
  EXPECT_EQ(IdsOf(all.standardOutput, "untranslated", "English"), new_version::kAdded);
  EXPECT_EQ(IdsOf(all.standardOutput, "only-in-translation", "German"), new_version::kRemoved);
  // The option's name for this check is obsolete, while the finding lines carry the kind
  // only-in-translation.
  EXPECT_EQ(IdsOf(folders.Run({"check", "--only=obsolete", "English", "German"}).standardOutput, "only-in-translation",
                  "German"),
            new_version::kRemoved);

  const auto stats = folders.Run({"stats", "English", "German"});
  // The columns are compared to the blank, so a change of layout fails here too. 12 of 35 is
  // 34.28...%, which gives 34.2 when cut to one decimal and 34.3 when rounded.
  EXPECT_EQ(TotalLine(stats.standardOutput),
            "total               35          12            11       3         5     12         5   34.2 %");
}

TEST_F(CliNewVersion, PurgeObsoleteDeletesTheRemovedStringsFromTheFilesAndTheRecord) {
  const std::string before = platform::ReadWholeFile(folders.Path("German/vltrcDesgn.XML"));
  {
    // The test holds the lock as an editor would while the command runs as a separate program. The
    // block ends the lock's life, which the purges further down depend on.
    platform::FolderLock editor;
    ASSERT_EQ(editor.Take(folders.Path(".Parlivo.XML.lock"), folders.Path("Parlivo.XML")),
              platform::FolderLock::Result::kTaken);
    const auto refused = folders.Run({"purge-obsolete", "German"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_PRED2(Holds, refused.standardError, "an editor is working on the language folders in");
    EXPECT_EQ(platform::ReadWholeFile(folders.Path("German/vltrcDesgn.XML")), before);
  }
  // The dry run comes before the real purge, while the five strings are still there to be counted.
  const auto dry = folders.Run({"purge-obsolete", "--dry-run", "German"});
  EXPECT_EQ(Lines(dry.standardOutput).back(), "German: 5 obsolete strings (dry run: nothing written)");
  EXPECT_EQ(platform::ReadWholeFile(folders.Path("German/vltrcDesgn.XML")), before);

  const auto purge = folders.Run({"purge-obsolete", "German"});
  EXPECT_EQ(purge.exitCode, 0) << purge.standardError;
  EXPECT_PRED2(Holds, purge.standardOutput,
               "German/vltrcDesgn.XML:6: obsolete: dsgLegacyPreview: \"Alte Vorschau\" (its original is gone)\n");
  EXPECT_EQ(Lines(purge.standardOutput).back(), "German: 5 obsolete strings deleted");
  const std::string record = platform::ReadWholeFile(folders.Path("German/.parlivo-sources"));
  // The tabs on both sides make this match a whole identifier field, not part of a longer
  // identifier or of the recorded text.
  for (const std::string& id : new_version::kRemoved) EXPECT_FALSE(Holds(record, "\t" + id + "\t")) << id;
  // The changed strings must keep their record: it holds the original they were translated from,
  // which the stale check compares with the present one.
  for (const std::string& id : new_version::kChanged) EXPECT_PRED2(Holds, record, "\t" + id + "\t");
  const std::string after = platform::ReadWholeFile(folders.Path("German/vltrcDesgn.XML"));
  EXPECT_FALSE(Holds(after, "dsgLegacyPreview"));
  std::string expected = before;
  // The search uses only the start of the line, the length comes from the whole line with its CR
  // LF. Exactly one line is taken out, so any other difference in the file, line ends included,
  // fails the comparison.
  expected.erase(expected.find("  <StrRes Name=\"dsgLegacyPreview\""), std::string("  <StrRes Name=\"dsgLegacyPreview\" Text=\"Alte Vorschau\"/>\r\n").size());
  EXPECT_EQ(after, expected) << "every other string as it was";

  // Against the total before the purge, only the two columns that held 5 have changed, to 0.
  EXPECT_EQ(TotalLine(folders.Run({"stats", "English", "German"}).standardOutput),
            "total               35          12            11       3         0     12         0   34.2 %");
  // A second purge finds nothing, and its last line then ends without "deleted".
  EXPECT_EQ(Lines(folders.Run({"purge-obsolete", "German"}).standardOutput).back(), "German: 0 obsolete strings");
}

TEST_F(CliNewVersion, ANewStringWhoseOriginalAnOldOneHadIsOfferedItsTranslation) {
  // The removed "Fax this report" comes back under another name.
  std::string english = platform::ReadWholeFile(folders.Path("English/vltrcInsp.XML"));
  english.insert(english.find("  <StrRes"), "  <StrRes Name=\"insFax\" Text=\"Fax this report\"/>\r\n");
  folders.Write("English/vltrcInsp.XML", english);
  // The offer rests on the English text, not the identifier: clsFaxReport is gone from the
  // English, but its German translation has not been purged and can still be found.
  EXPECT_PRED2(Holds, folders.Run({"check", "--only=untranslated", "English", "German"}).standardOutput,
               "English/vltrcInsp.XML:3: warning: untranslated: insFax: the string has no translation yet; translated "
               "before as vltrcClass/clsFaxReport: \"Diesen Bericht faxen\"\n");
}

TEST_F(CliNewVersion, ADamagedRecordIsRefusedWithItsPlaceAndKept) {
  const std::string damaged = "# Parlivo: the Original each translation was made against (file\tid\ttext), version 1\n"
                              "vltrcClass\tclsOK\tOK\nvltrcClass clsBand Band\n";
  // The export must run before the record is damaged, since the import below needs a de.po to
  // read.
  ASSERT_EQ(folders.Run({"export", "English", "German", "de.po"}).exitCode, 0);
  folders.Write("German/.parlivo-sources", damaged);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"check", "English", "German"}, {"stats", "English", "German"}, {"purge-obsolete", "German"},
        {"export", "English", "German", "again.po"}, {"import", "German", "de.po"}}) {
    const auto run = folders.Run(command);
    EXPECT_EQ(run.exitCode, 2) << command[0];
    EXPECT_PRED2(Holds, run.standardError,
                 "German/.parlivo-sources:3: a line without its three parts (file, identifier, text, separated by tabs)");
  }
  // The refused commands include two that write language files, the purge and the import; the
  // record must still be the same bytes after them.
  EXPECT_EQ(platform::ReadWholeFile(folders.Path("German/.parlivo-sources")), damaged);
  EXPECT_PRED2(Holds, platform::ReadWholeFile(folders.Path("German/vltrcClass.XML")), "clsSendMail");
}

}  // namespace
}  // namespace cli_testing
