// Translation files that cannot be imported, and entries that cannot be merged:
// what and where is said, and nothing is written that should not be.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exchange_support.h"

namespace exchange_testing {
namespace {

using cli_testing::Holds;
using cli_testing::Lines;

constexpr const char* kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: de\\n\"\n";

TEST(ExchangeFailures, BrokenFilesFailWithWhatAndWhereAndTouchNothing) {
  LanguageFolders folders({"English", "German"});
  const auto before = LanguageBytes(folders, "German");
  // A valid entry that would change German, so an import that wrote what it had read before
  // reaching the fault would show in the bytes.
  const std::string goodEntry = "\nmsgctxt \"vltrcClass/clsBand\"\nmsgid \"Band\"\nmsgstr \"Changed\"\n";
  const std::string unit = "<trans-unit id=\"clsBand\"><source>Band</source><target>Changed</target></trans-unit>";
  const struct {
    const char* name;
    std::string content;
    const char* message;  // the first line of standard error
  } cases[] = {
      {"syntax.po", std::string(kHeader) + goodEntry + "\nmsgid \"open\nmsgstr \"\"\n",
       "parlivo-cli import: syntax.po:11: end-of-line within string"},
      {"keyword.po", std::string(kHeader) + goodEntry + "msgfoo \"x\"\n", "parlivo-cli import: keyword.po:9: keyword \"msgfoo\" unknown"},
      {"charset.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH\\n\"\n" + goodEntry,
       "parlivo-cli import: charset.po:1: the charset \"NO-SUCH\" of the header is not known"},
      {"empty.po", "", "parlivo-cli import: empty.po:1: not a PO file: it holds no message"},
      {"unclosed.xlf", "<xliff version=\"1.2\">\n<file original=\"vltrcClass.XML\"><body>\n" + unit + "\n</body>\n",
       "parlivo-cli import: unclosed.xlf:4: not well-formed XML: Start-end tags mismatch"},
      {"root.xlf", "<?xml version=\"1.0\"?>\n<TS version=\"2.1\"/>\n",
       "parlivo-cli import: root.xlf:2: not an XLIFF document: the root element is <TS>, not <xliff>"},
      {"two.xlf", "<xliff version=\"2.0\"><file id=\"f\"><unit id=\"u\"/></file></xliff>",
       "parlivo-cli import: two.xlf:1: XLIFF 2.0 is not read; XLIFF 1.2 is"},
      {"original.xlf", "<xliff version=\"1.2\">\n  <file><body>" + unit + "</body></file>\n</xliff>",
       "parlivo-cli import: original.xlf:2: <file> without its \"original\" attribute"},
      {"source.xlf", "<xliff version=\"1.2\"><file original=\"vltrcClass.XML\"><body>\n" + unit +
                         "\n<trans-unit id=\"x\"><target>y</target></trans-unit></body></file></xliff>",
       "parlivo-cli import: source.xlf:3: <trans-unit id=\"x\"> without <source>"},
      {"language.po", "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n" + goodEntry,
       "parlivo-cli import: language.po:1: the file translates into \"fr\", not into German (\"de\")"},
      {"language.xlf", "<xliff version=\"1.2\"><file original=\"vltrcClass.XML\" target-language=\"zh-CN\"><body>" +
                           unit + "</body></file></xliff>",
       "parlivo-cli import: language.xlf:1: the file translates into \"zh-CN\", not into German (\"de\")"},
  };
  for (const auto& c : cases) {
    folders.Write(c.name, c.content);
    const auto run = folders.Run({"import", "German", c.name});
    EXPECT_EQ(run.exitCode, 2) << c.name;
    EXPECT_EQ(Lines(run.standardError).at(0), c.message);
    // A refused file must leave standard output empty, so a script reading it finds no half of a
    // report.
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(LanguageBytes(folders, "German"), before) << c.name;
  }

  // Paths that are no translation file at all.
  ASSERT_EQ(::mkfifo(folders.Path("fifo.po").c_str(), 0600), 0);
  // The file inside makes folder.po a folder, whose name alone looks like a translation file.
  folders.Write("folder.po/.keep", "");
  const struct {
    const char* name;
    std::string message;
  } paths[] = {
      {"fifo.po", "parlivo-cli import: fifo.po: not a regular file"},
      {"folder.po", "parlivo-cli import: folder.po: not a regular file"},
      {"missing.po", "parlivo-cli import: Cannot open file \"" + folders.Path("missing.po") +
                         "\". No such file or directory"},
  };
  for (const auto& p : paths) {
    const auto run = folders.Run({"import", "German", p.name});
    EXPECT_EQ(run.exitCode, 2) << p.name;
    EXPECT_EQ(Lines(run.standardError).at(0), p.message);
  }
  EXPECT_EQ(LanguageBytes(folders, "German"), before);
}

// A place is a line of the file as gettext counts them (an LF ends one; a bare CR
// is blank space; a backslash before an LF joins two lines), never past its end,
// where gettext names the line after the last.
TEST(ExchangeFailures, APlaceIsALineOfTheFileAsGettextCountsThem) {
  LanguageFolders folders({"English", "German"});
  const auto before = LanguageBytes(folders, "German");
  // Serves as a probe: its id is in no resource file, so the import reports the line of its
  // msgctxt, which shows how the lines before it were counted.
  const std::string unknown = "msgctxt \"vltrcClass/zz\"\nmsgid \"Z\"\nmsgstr \"z\"\n";
  auto crlf = [](std::string text) {
    // Steps over both the inserted CR and its LF; a smaller step would find the same LF again
    // without end. "a\nb" has its LF at 1, becomes "a\r\nb", and the search goes on at 3, the b.
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
    return text;
  };
  const struct {
    const char* name;
    std::string content;
    int status;
    const char* line;  // the first of standard output (status 1) or standard error (status 2)
  } cases[] = {
      {"cr-in-string.po", std::string(kHeader) + "\"X-Note: a\r\r\r\rb\\n\"\n\n" + unknown, 1,
       "cr-in-string.po:7: error: unknown-string: vltrcClass/zz"},
      {"cr-between-words.po",
       std::string(kHeader) + "\nmsgctxt \"vltrcClass/yy\"\rmsgid \"Y\"\rmsgstr \"y\"\r\n\n" + unknown, 1,
       "cr-between-words.po:6: error: unknown-string: vltrcClass/yy"},
      {"crlf.po", crlf(std::string(kHeader) + "\n" + unknown), 1, "crlf.po:6: error: unknown-string: vltrcClass/zz"},
      // A backslash before a line's end joins the lines, even within a keyword.
      {"joined.po",
       std::string(kHeader) + "\nmsgctxt \"vltrcClass/clsBand\"\nms\\\ngid \"Band\"\nmsgstr \"Ba\\\nnd\"\n\n" + unknown, 1,
       "joined.po:12: error: unknown-string: vltrcClass/zz"},
      {"end-in-word.po", std::string(kHeader) + "\nmsgid \"a\"\nmsgstr \"b\"\nmsgid\n\n\n", 2,
       "parlivo-cli import: end-in-word.po:10: syntax error"},
      {"end-in-string.po", std::string(kHeader) + "\nmsgid \"open\n", 2,
       "parlivo-cli import: end-in-string.po:6: end-of-line within string"},
  };
  for (const auto& c : cases) {
    folders.Write(c.name, c.content);
    const auto run = folders.Run({"import", "German", c.name});
    EXPECT_EQ(run.exitCode, c.status) << c.name;
    const std::vector<std::string> lines = Lines(c.status == 2 ? run.standardError : run.standardOutput);
    // Stops the test here if nothing was printed, since lines[0] below needs a first line.
    ASSERT_FALSE(lines.empty()) << c.name;
    // Only the start is compared, as the message goes on after the id.
    EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
    EXPECT_EQ(LanguageBytes(folders, "German"), before) << c.name;
  }
}

TEST(ExchangeFailures, EntriesThatCannotBeMergedAreReportedAndTheRestMerges) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"f", "F"}});
  // Each German text is its own id, so the loop below can tell an untouched string by comparing
  // the text with the id.
  folders.WriteLanguage("German", {{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}, {"e", "e"}, {"f", "f"}});
  folders.Write("mixed.po", std::string(kHeader) +
                                "\nmsgctxt \"vltrcClass/a\"\nmsgid \"A\"\nmsgstr \"Gut\"\n"           // line 6
                                "\nmsgctxt \"vltrcClass/zz\"\nmsgid \"Z\"\nmsgstr \"Unbekannt\"\n"   // line 10
                                "\n#, fuzzy\nmsgctxt \"vltrcClass/b\"\nmsgid \"B\"\nmsgstr \"Vage\"\n"  // line 15
                                "\nmsgctxt \"vltrcClass/c\"\nmsgid \"C\"\nmsgid_plural \"Cs\"\n"
                                "msgstr[0] \"Eins\"\nmsgstr[1] \"Viele\"\n"                          // line 19
                                "\nmsgctxt \"vltrcClass/a\"\nmsgid \"A again\"\nmsgstr \"Doppelt\"\n" // line 25
                                "\nmsgctxt \"vltrcClass/d\"\nmsgid \"D\"\nmsgstr \"" + std::string(251, 'x') +
                                "\"\n"                                                               // line 29
                                "\nmsgctxt \"vltrcClass/e\"\nmsgid \"E\"\nmsgstr \"\"\n"             // line 33
                                "\n#~ msgctxt \"vltrcClass/f\"\n#~ msgid \"F\"\n#~ msgstr \"Alt\"\n");
  auto run = folders.Run({"import", "German", "mixed.po"});
  EXPECT_EQ(run.exitCode, 1);
  // Only a is changed. The empty msgstr of e counts as untranslated and does not blank the German
  // text, and the obsolete entry for f is neither reported nor counted.
  EXPECT_EQ(Lines(run.standardOutput),
            (std::vector<std::string>{
                "mixed.po:10: error: unknown-string: vltrcClass/zz is no string of German's or English's resource "
                "files; not added",
                "mixed.po:15: warning: fuzzy: vltrcClass/b: fuzzy translation left out (--fuzzy takes it)",
                "mixed.po:19: warning: plural: vltrcClass/c: plural forms have no place in a resource file; left out",
                "mixed.po:25: error: duplicate: vltrcClass/a: translated twice; the first translation is kept",
                "mixed.po:29: error: too-long: vltrcClass/d: the translation takes 251 bytes, the field 250; left out",
                "German: 1 strings changed, 0 unchanged, 1 untranslated in mixed.po",
            }));
  const auto texts = PlainTexts(folders, "German");
  EXPECT_EQ(texts.at({"vltrcClass", "a"}), "Gut");
  for (const char* id : {"b", "c", "d", "e", "f"}) EXPECT_EQ(texts.at({"vltrcClass", id}), id);

  // a already reads "Gut" from the first run and is now the one unchanged string, while b, fuzzy,
  // is the one changed. The exit code stays 1 because the unknown, duplicate and overlong entries
  // are still errors.
  run = folders.Run({"import", "--fuzzy", "--dry-run", "German", "mixed.po"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(Holds(run.standardOutput, "fuzzy:"));
  EXPECT_PRED2(Holds, run.standardOutput, "German: 1 strings changed, 1 unchanged, 1 untranslated in mixed.po "
                                          "(dry run: nothing written)");
  // The dry run has counted b as changed, yet the file must still hold the old text.
  EXPECT_EQ(PlainTexts(folders, "German").at({"vltrcClass", "b"}), "b");
  run = folders.Run({"import", "--fuzzy", "German", "mixed.po"});
  EXPECT_EQ(PlainTexts(folders, "German").at({"vltrcClass", "b"}), "Vage");
}

TEST(ExchangeFailures, TheStringsAnImportChangedAreCheckedAgainstTheOriginal) {
  LanguageFolders folders({"English", "German"});
  // Three entries: one adds a full stop the original lacks, one drops the original's %s, and one
  // repeats the German text as it is, so it counts as unchanged.
  const std::string po = std::string(kHeader) +
                         "\nmsgctxt \"vltrcClass/clsBand\"\nmsgid \"Band\"\nmsgstr \"Band.\"\n"
                         "\nmsgctxt \"vltrcClass/clsErrFieldNotFound\"\nmsgid \"Field '%s' not found\"\n"
                         "msgstr \"Feld nicht gefunden\"\n"
                         "\nmsgctxt \"vltrcClass/clsBandChild\"\nmsgid \"Child band\"\nmsgstr \"Unterband\"\n";
  folders.Write("de.po", po);
  const auto before = LanguageBytes(folders, "German");

  // A source language that is not there is refused before anything is merged.
  auto run = folders.Run({"import", "--original", "Klingon", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(Lines(run.standardError).at(0), "parlivo-cli import: cannot check against 'Klingon': its four "
                                            "resource files are not in the current folder");
  // The refusal has to come before the merge, as the PO file itself is good and would have changed
  // two strings.
  EXPECT_EQ(LanguageBytes(folders, "German"), before);

  run = folders.Run({"import", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 1);
  // The findings name the place in the German resource file, not the one in de.po, because the
  // merged string is what gets checked.
  EXPECT_EQ(Lines(run.standardOutput),
            (std::vector<std::string>{
                "German/vltrcClass.XML:4: warning: punctuation: clsBand: the translation ends with '.', the "
                "original does not",
                "German/vltrcClass.XML:38: error: format: clsErrFieldNotFound: the translation drops %s (argument "
                "0) of the original",
                "German: 2 strings changed, 1 unchanged, 0 untranslated in de.po",
            }));
  // A finding sets the exit code to 1 but does not hold the string back: the text with the extra
  // full stop is written.
  EXPECT_EQ(PlainTexts(folders, "German").at({"vltrcClass", "clsBand"}), "Band.");
}

TEST(ExchangeFailures, AStringTheTableCannotHoldStopsTheImportBeforeAnyFile) {
  // The editor's table holds 250 bytes of a text; writing the language again would
  // cut this one, which the file to import does not even touch.
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "A"}, {"long", "Long"}});
  folders.WriteLanguage("German", {{"a", "a"}, {"long", std::string(260, 'x')}});
  folders.Write("de.po", std::string(kHeader) + "\nmsgctxt \"vltrcClass/a\"\nmsgid \"A\"\nmsgstr \"Neu\"\n");
  const auto before = LanguageBytes(folders, "German");
  // Neither option gets round the refusal: a dry run fails just as a real import would, and
  // --fuzzy only decides which entries are taken.
  for (const char* option : {"--dry-run", "--fuzzy"}) {
    const auto run = folders.Run({"import", option, "German", "de.po"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.standardError).at(0),
              "parlivo-cli import: German/vltrcClass.XML:4: vltrcClass/long would not be written back as it stands "
              "(a character the code page UTF-8 lacks, or longer than its field); nothing written");
    EXPECT_EQ(LanguageBytes(folders, "German"), before);
  }
}

TEST(ExchangeFailures, AFileThatMayNotBeWrittenIsRefusedBeforeAnyFile) {
  LanguageFolders folders({"English", "German"});
  const auto before = LanguageBytes(folders, "German");
  folders.Write("de.po", std::string(kHeader) + "\nmsgctxt \"vltrcClass/clsBand\"\nmsgid \"Band\"\nmsgstr \"X\"\n");
  // Root writes where nobody else may: under root the import runs as nobody.
  std::vector<std::string> argv;
  // Permission bits do not stop root, so the import would succeed and the test fail. setpriv
  // starts it under the ids 65534 with no extra groups.
  if (::geteuid() == 0) {
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // The files are given to the user the import runs as, so that the modes set below are all that
    // stands in its way.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.Dir())) {
      ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    // The iterator yields what is inside the folder but not the folder itself, which therefore
    // needs its own call.
    ASSERT_EQ(::chown(folders.Dir().c_str(), 65534, 65534), 0);
  }
  // Follows the "--" of setpriv when run as root; otherwise argv is empty so far and the program
  // is started directly.
  argv.insert(argv.end(), {PARLIVO_CLI_PATH, "import", "German", "de.po"});
  // The last file the export writes is protected: the first ones must not be
  // written either, or the language would be half merged.
  ASSERT_EQ(::chmod(folders.Path("German/vltrcInsp.XML").c_str(), 0444), 0);
  auto run = testing_support::RunProgram(argv, folders.Dir().string());
  EXPECT_EQ(run.exitCode, 2) << run.standardOutput;
  EXPECT_EQ(Lines(run.standardError).at(0), "parlivo-cli import: Cannot create file \"" +
                                                folders.Path("German/vltrcInsp.XML") + "\". Permission denied");
  EXPECT_EQ(LanguageBytes(folders, "German"), before);

  // So is a folder that may not be written.
  ASSERT_EQ(::chmod(folders.Path("German/vltrcInsp.XML").c_str(), 0644), 0);
  // With the file writable again, the folder's mode is the only obstacle: no file can be created
  // in it, so the refusal now names vltrcClass.XML and no longer vltrcInsp.XML.
  ASSERT_EQ(::chmod(folders.Path("German").c_str(), 0555), 0);
  // The folder's mode is put back right after the run, before any check, since the files in a
  // read-only folder could not be removed by an ordinary user.
  run = testing_support::RunProgram(argv, folders.Dir().string());
  ::chmod(folders.Path("German").c_str(), 0755);
  EXPECT_EQ(run.exitCode, 2) << run.standardOutput;
  EXPECT_EQ(Lines(run.standardError).at(0), "parlivo-cli import: Cannot create file \"" +
                                                folders.Path("German/vltrcClass.XML") + "\". Permission denied");
  EXPECT_EQ(LanguageBytes(folders, "German"), before);
}

}  // namespace
}  // namespace exchange_testing
