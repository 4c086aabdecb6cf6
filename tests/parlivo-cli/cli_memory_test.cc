// parlivo-cli tm and pretranslate through the real binary: the TMX it writes as
// translate-toolkit and xmllint read it, the TMX po2tmx writes as it imports it,
// the workspace memory, the fills written as Save writes them, and files and
// folders it must refuse without changing anything.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "cli_test_support.h"
#include "platform/folder_lock.h"

namespace cli_testing {
namespace {

// Binary mode keeps "\r\n" as it stands, which the comparisons of saved files rely on. A file that
// cannot be opened yields an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The pairs of a memory file in the table layout, a line each with its fields
// separated by tabs, read by the layout: the header, the count, the bounds of the
// fields, their texts.
std::string PairsOf(const std::string& bytes) {
  // 44 bytes is the smallest table: 32 of header, 8 for the count of pairs and 4 for the single
  // bound an empty table still has. The header text is 29 bytes plus three NULs, so its length is
  // given explicitly; otherwise the view would end at the first NUL.
  if (bytes.size() < 44 || bytes.compare(0, 32, std::string_view("Parlivo translation memory 2\n\0\0\0", 32)) != 0) {
    return "not the table layout";
  }
  // Reads a little-endian number of the given size, starting from its highest byte. at() throws
  // when the position lies past the end, so a count too large for the file fails the test instead
  // of reading stray memory.
  const auto number = [&](std::size_t at, int size) {
    std::uint64_t value = 0;
    // The cast to unsigned char matters: a byte of 0x80 or more in a signed char would be
    // sign-extended and set all the higher bits of the value.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return static_cast<std::size_t>(value);
  };
  // A pair has five fields: source language, target language, origin, original and translation.
  const std::size_t fields = 5 * number(32, 8);
  const auto bound = [&](std::size_t i) { return number(40 + 4 * i, 4); };
  // There is one bound more than there are fields, because field i runs from bound i to bound i +
  // 1. With 4 pairs there are 20 fields and 21 bounds, so the texts begin at byte 40 + 84 = 124.
  const std::size_t texts = 40 + 4 * (fields + 1);
  // The last bound is the total length of the texts, so it must end exactly at the end of the
  // file. Cut-off texts and trailing bytes are both caught here.
  if (bound(0) != 0 || texts + bound(fields) != bytes.size()) return "texts of another size than the table's";
  std::string lines;
  for (std::size_t i = 0; i < fields; ++i) {
    // The fifth field of a pair, where i % 5 is 4, ends the line; the other four are followed by a
    // tab.
    lines += bytes.substr(texts + bound(i), bound(i + 1) - bound(i)) + (i % 5 == 4 ? "\n" : "\t");
  }
  return lines;
}

// Runs an outside program in the test's folder, so relative file names work. Going through env
// lets callers give a bare name such as "xmllint", which is then looked up in PATH.
testing_support::ProgramRun Tool(const LanguageFolders& folders, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/env");
  return testing_support::RunProgram(arguments, folders.Dir().string());
}

// The (source, target) pairs of a TMX file as translate-toolkit's reader sees
// them, each as a line of two JSON strings.
std::set<std::string> ToolkitPairs(const LanguageFolders& folders, const std::string& file) {
  const auto run = Tool(folders, {"/usr/bin/python3", "-c",
                                  "import sys, json\n"
                                  "from translate.storage import tmx\n"
                                  "store = tmx.tmxfile.parsefile(sys.argv[1])\n"
                                  "for unit in store.units:\n"
                                  "    print(json.dumps([unit.source, unit.target], ensure_ascii=False))\n",
                                  file});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  // The set makes the comparison independent of the order of units, but it also merges repeated
  // pairs. A doubled unit would therefore not show here; the count the export prints has to cover
  // that.
  std::set<std::string> pairs;
  for (const std::string& line : Lines(run.standardOutput)) pairs.insert(line);
  return pairs;
}

// Stored texts with what plain text makes hard: quotes, ampersands, an
// accelerator, line breaks, a CR, a tab, markup characters and a four-byte character.
const std::vector<std::pair<std::string, std::string>> kEnglish = {
    {"a", "&amp;Open..."}, {"b", "Say &quot;hi&quot;&#10;now"}, {"c", "Fish &amp;&amp; chips &lt;b&gt;"},
    {"d", "Tab&#9;CR&#13;end"}, {"e", "\xF0\x9F\x98\x80 %s"}, {"f", "Untranslated"}, {"g", "&amp;Open..."}};
// "f" has no translation and must not be exported. "a" and "g" agree in both languages and so make
// one pair.
const std::vector<std::pair<std::string, std::string>> kGerman = {
    {"a", "&amp;Öffnen..."}, {"b", "Sag &quot;hallo&quot;&#10;jetzt"}, {"c", "Fisch &amp;&amp; Pommes &lt;b&gt;"},
    {"d", "Tab&#9;CR&#13;Ende"}, {"e", "\xF0\x9F\x98\x80 %s!"}, {"f", ""}, {"g", "&amp;Öffnen..."}};

// Two independent readers check the file: xmllint that it is well-formed XML, translate-toolkit
// that it carries the right texts. Of the seven strings five pairs remain, after "f" is dropped
// and "a" and "g" are joined.
TEST(CliMemory, TmExportIsReadByTranslateToolkitAndXmllintWithEveryPair) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", kEnglish);
  folders.WriteLanguage("German", kGerman);
  const auto run = folders.Run({"tm", "export", "English", "German", "de.tmx"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "de.tmx: 5 pairs of English and German\n");  // "a" and "g" are one pair
  const auto lint = Tool(folders, {"xmllint", "--noout", "de.tmx"});
  EXPECT_EQ(lint.exitCode, 0) << lint.standardError;
  // The stored entities must come back as plain characters, "&amp;" as "&" and "&#10;" as a line
  // break. The \r is the strictest part: an XML parser turns a literal CR into a line feed, so it
  // survives only when written as a character reference.
  EXPECT_EQ(ToolkitPairs(folders, "de.tmx"),
            (std::set<std::string>{R"(["&Open...", "&Öffnen..."])", R"(["Say \"hi\"\nnow", "Sag \"hallo\"\njetzt"])",
                                   R"(["Fish && chips <b>", "Fisch && Pommes <b>"])",
                                   R"(["Tab\tCR\rend", "Tab\tCR\rEnde"])", R"(["😀 %s", "😀 %s!"])"}));
  const std::string tmx = ReadBytes(folders.Path("de.tmx"));
  // The joined pair keeps the origin of both strings, "a" and "g".
  EXPECT_PRED2(Holds, tmx, "<prop type=\"x-origin\">vltrcClass/a</prop>");
  EXPECT_PRED2(Holds, tmx, "<prop type=\"x-origin\">vltrcClass/g</prop>");
  EXPECT_PRED2(Holds, tmx, "<tuv xml:lang=\"de\">");
  // The same memory gives the same bytes.
  ASSERT_EQ(folders.Run({"tm", "export", "English", "German", "again.tmx"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(folders.Path("again.tmx")), tmx);
}

// Follows one glossary all the way: PO to TMX by po2tmx, TMX into the workspace memory, and from
// there into the German file. The later steps depend on the Parlivo.TM that the import leaves
// behind.
TEST(CliMemory, WhatPo2tmxWritesIsImportedAndPretranslates) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"open", "&amp;Open..."}, {"quit", "Quit"}, {"page", "Page %d of %d"},
                                    {"other", "Nothing alike"}});
  folders.WriteLanguage("German", {{"open", ""}, {"quit", ""}, {"other", ""}});  // "page" is missing
  folders.Write("glossary.po",
                "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                "msgid \"&Open\"\nmsgstr \"Ö&ffnen\"\n\n"
                "msgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
                "msgid \"Page %d of %d\"\nmsgstr \"Seite %d von %d\"\n\n"
                "msgid \"Say \\\"hi\\\"\"\nmsgstr \"Sag \\\"hallo\\\" & <gut>\"\n");
  const auto po2tmx = Tool(folders, {"po2tmx", "-l", "de", "glossary.po", "glossary.tmx"});
  ASSERT_EQ(po2tmx.exitCode, 0) << po2tmx.standardError;

  auto run = folders.Run({"tm", "import", "glossary.tmx"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "glossary.tmx: 4 pairs read\nParlivo.TM: 4 pairs, 4 of them new\n");
  const std::string memory = ReadBytes(folders.Path("Parlivo.TM"));
  // The texts are stored escaped, as in the resource files, so "&Open" from the PO file becomes
  // "&amp;Open". The pairs do not keep the order of the glossary: "Page" comes before "Quit" here,
  // though it followed it there.
  EXPECT_EQ(PairsOf(memory),
            "en\tde\tglossary.tmx\t&amp;Open\tÖ&amp;ffnen\n"
            "en\tde\tglossary.tmx\tPage %d of %d\tSeite %d von %d\n"
            "en\tde\tglossary.tmx\tQuit\tBeenden\n"
            "en\tde\tglossary.tmx\tSay &quot;hi&quot;\tSag &quot;hallo&quot; &amp; &lt;gut&gt;\n");
  // Again: nothing new, the same bytes.
  run = folders.Run({"tm", "import", "glossary.tmx"});
  EXPECT_EQ(Lines(run.standardOutput).back(), "Parlivo.TM: 4 pairs, 0 of them new");
  EXPECT_EQ(ReadBytes(folders.Path("Parlivo.TM")), memory);

  run = folders.Run({"pretranslate", "English", "German"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  // "open" is adapted: the memory knows "&Open", the string is "&Open...", and the fill gets the
  // three dots added. Line numbers are those before saving. "page" has no line in the German file
  // yet, so its message points to the English one.
  EXPECT_EQ(run.standardOutput,
            "German/vltrcClass.XML:3: info: pretranslated: open: from a near repeat, adapted (glossary.tmx)\n"
            "English/vltrcClass.XML:5: info: pretranslated: page: from the same original (glossary.tmx)\n"
            "German/vltrcClass.XML:4: info: pretranslated: quit: from the same original (glossary.tmx)\n"
            "German: 3 strings filled (2 exact, 1 adapted, 0 fuzzy to review), 1 left untranslated\n");
  // Written as Save writes them: key order, the missing string added.
  const std::string german = ReadBytes(folders.Path("German/vltrcClass.XML"));
  EXPECT_PRED2(Holds, german,
               "  <StrRes Name=\"open\" Text=\"Ö&amp;ffnen...\"/>\r\n"
               "  <StrRes Name=\"other\" Text=\"\"/>\r\n"
               "  <StrRes Name=\"page\" Text=\"Seite %d von %d\"/>\r\n"
               "  <StrRes Name=\"quit\" Text=\"Beenden\"/>\r\n");
  EXPECT_EQ(folders.Run({"check", "--quiet", "English", "German"}).standardOutput,
            "German/vltrcClass.XML:4: warning: untranslated: other: the translation is empty\n");
}

// The English texts of "left" and "top" differ in one word, so the translation of "left" is a near
// match for "top". "Export" resembles neither and stays untranslated throughout.
TEST(CliMemory, FuzzyFillsAreWarningsAndADryRunWritesNothing) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"left", "Distance from the left edge of the band"},
                                    {"top", "Distance from the top edge of the band"}, {"x", "Export"}});
  folders.WriteLanguage("German", {{"left", "Abstand vom linken Rand des Bandes"}, {"top", ""}, {"x", ""}});
  const std::string before = ReadBytes(folders.Path("German/vltrcClass.XML"));
  // Without --fuzzy a near match is not used at all, only counted among the strings left
  // untranslated.
  auto run = folders.Run({"pretranslate", "English", "German"});
  EXPECT_EQ(run.standardOutput, "German: 0 strings filled (0 exact, 0 adapted, 0 fuzzy to review), 2 left untranslated\n");
  run = folders.Run({"pretranslate", "--fuzzy", "80", "--dry-run", "English", "German"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput,
            "German/vltrcClass.XML:4: warning: fuzzy: top: from a 87 % match (vltrcClass/left), \"Distance from the "
            "left edge of the band\"; review it\n"
            "German: 1 string filled (0 exact, 0 adapted, 1 fuzzy to review), 1 left untranslated (dry run: nothing "
            "written)\n");
  // The bytes were read before the first run, so this covers both the run that found nothing to
  // fill and the dry run.
  EXPECT_EQ(ReadBytes(folders.Path("German/vltrcClass.XML")), before);
  // The threshold is inclusive. The match is worth 87 %, so 88 turns it down and 87 accepts it.
  // The order matters, because the run with 87 fills "top" and leaves nothing for a later one to
  // try.
  run = folders.Run({"pretranslate", "--fuzzy=88", "English", "German"});
  EXPECT_PRED2(Holds, run.standardOutput, "0 fuzzy to review");
  ASSERT_EQ(folders.Run({"pretranslate", "--fuzzy=87", "English", "German"}).exitCode, 0);
  EXPECT_PRED2(Holds, ReadBytes(folders.Path("German/vltrcClass.XML")),
               "<StrRes Name=\"top\" Text=\"Abstand vom linken Rand des Bandes\"/>");
  // Marked for review: made against the memory's original, the fill reads as stale,
  // and is not done.
  EXPECT_EQ(folders.Run({"check", "--quiet", "--only", "stale", "English", "German"}).standardOutput,
            "German/vltrcClass.XML:4: warning: stale: top: the original changed since the translation was made: it "
            "was \"Distance from the left edge of the band\", it is now \"Distance from the top edge of the band\"\n");
  // The values just outside the range, 0 and 100, are tried along with a word, a number with a
  // trailing sign and an empty value. Each must be refused as a usage fault with exit status 2.
  for (const char* bad : {"0", "100", "x", "80%", ""}) {
    run = folders.Run({"pretranslate", std::string("--fuzzy=") + bad, "English", "German"});
    EXPECT_EQ(run.exitCode, 2) << bad;
    EXPECT_PRED2(Holds, run.standardError, "--fuzzy takes a percentage from 1 to 99");
  }
}

// "b" can be filled from "a", which has the same English text and is already translated; no memory
// file is needed. The command thus has something to write, and an unchanged file shows that the
// lock stopped it.
TEST(CliMemory, PretranslateLeavesAFolderAnEditorWorksOnAlone) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "Quit"}, {"b", "Quit"}});
  folders.WriteLanguage("German", {{"a", "Beenden"}, {"b", ""}});
  const std::string before = ReadBytes(folders.Path("German/vltrcClass.XML"));
  {
    // The test process plays the editor and holds the lock until the end of this block. The run
    // after the block needs it released.
    platform::FolderLock editor;
    ASSERT_EQ(editor.Take(folders.Path(".Parlivo.XML.lock"), folders.Path("Parlivo.XML")),
              platform::FolderLock::Result::kTaken);
    const auto run = folders.Run({"pretranslate", "English", "German"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_PRED2(Holds, run.standardError, "an editor is working on the language folders in");
    EXPECT_EQ(ReadBytes(folders.Path("German/vltrcClass.XML")), before);
  }
  EXPECT_EQ(folders.Run({"pretranslate", "English", "German"}).exitCode, 0);
  // The same command now changes the file, which shows that the refusal above was due to the lock
  // alone.
  EXPECT_NE(ReadBytes(folders.Path("German/vltrcClass.XML")), before);
}

// The first half feeds broken TMX files to a workspace with a good memory, the second half damages
// the memory itself. In both, the files must keep their bytes and the run must exit with 2.
TEST(CliMemory, BrokenTmxFilesAndMemoriesAreRefusedWithNothingChanged) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "Quit"}});
  folders.WriteLanguage("German", {{"a", ""}});
  const std::string memory = "Parlivo translation memory 1\nen\tde\tx.tmx\tQuit\tBeenden\n";
  folders.Write("Parlivo.TM", memory);
  folders.Write("not-xml.tmx", "<tmx version=\"1.4\"><body><tu>");
  folders.Write("other.tmx", "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"/>\n");
  folders.Write("nobody.tmx", "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<header srclang=\"en\"/>\n</tmx>\n");
  folders.Write("empty.tmx", "");
  // Nobody writes to this FIFO, so an import that simply opened it for reading would wait forever.
  ASSERT_EQ(::mkfifo(folders.Path("fifo.tmx").c_str(), 0600), 0);
  std::filesystem::create_directory(folders.Path("folder.tmx"));
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"not-xml.tmx", "not-xml.tmx:1: not well-formed XML"},
      {"other.tmx", "other.tmx:2: not a TMX document: the root element is <xliff>, not <tmx>"},
      {"nobody.tmx", "nobody.tmx:2: the TMX document has no <body>"},
      {"empty.tmx", "empty.tmx:1: not well-formed XML"},
      {"fifo.tmx", "not a regular file"},
      {"folder.tmx", "Is a directory"},
      {"missing.tmx", "No such file or directory"},
  };
  for (const auto& c : cases) {
    // The first name does not exist, so this run fails whatever the second file is, and only its
    // exit status is checked. The message is checked in the run that names the broken file alone.
    const auto run = folders.Run({"tm", "import", "good-is-not-here-either.tmx", c.file});
    EXPECT_EQ(run.exitCode, 2) << c.file;
    const auto only = folders.Run({"tm", "import", c.file});
    EXPECT_EQ(only.exitCode, 2) << c.file;
    EXPECT_PRED2(Holds, only.standardError, c.message);
    EXPECT_EQ(ReadBytes(folders.Path("Parlivo.TM")), memory) << c.file;
  }

  // A damaged memory is refused with its place, never read as empty or rewritten.
  const std::string german = ReadBytes(folders.Path("German/vltrcClass.XML"));
  // These bytes cover both layouts. Layout 2 is recognised by its first line and then found too
  // short, 29 bytes where the header takes 40. Layout 1 is text and is checked line by line: four
  // fields, six fields, an empty line, and a backslash before "e", which is no escape.
  const struct {
    const char* bytes;
    const char* message;
  } memories[] = {
      {"Parlivo translation memory\n", "Parlivo.TM:1: not a translation memory file"},
      {"Parlivo translation memory 3\n", "Parlivo.TM:1: a translation memory file of layout 3, which this version "
                                        "cannot read"},
      {"Parlivo translation memory 2\n", "Parlivo.TM: the file is cut short: its header takes 40 bytes"},
      {"Parlivo translation memory 1\nen\tde\tQuit\tBeenden\n", "Parlivo.TM:2: the line has 4 fields"},
      {"Parlivo translation memory 1\nen\tde\tx\tQuit\tBeen\tden\n", "Parlivo.TM:2: the line has more than 5 fields"},
      {"Parlivo translation memory 1\n\nen\tde\tx\tQuit\tBeenden\n", "Parlivo.TM:2: an empty line"},
      {"Parlivo translation memory 1\nen\tde\tx\tQuit\tBe\\enden\n", "Parlivo.TM:2: a backslash starts no escape"},
  };
  for (const auto& m : memories) {
    folders.Write("Parlivo.TM", m.bytes);
    // Both a command that reads the memory and one that would rewrite it must refuse. nobody.tmx
    // is itself broken, yet the message expected is the one about the memory.
    for (std::vector<std::string> command : {std::vector<std::string>{"pretranslate", "English", "German"},
                                             std::vector<std::string>{"tm", "import", "nobody.tmx"}}) {
      const auto run = folders.Run(command);
      EXPECT_EQ(run.exitCode, 2) << m.bytes;
      EXPECT_PRED2(Holds, run.standardError, m.message);
    }
    EXPECT_EQ(ReadBytes(folders.Path("Parlivo.TM")), m.bytes);
    EXPECT_EQ(ReadBytes(folders.Path("German/vltrcClass.XML")), german);
  }
}

TEST(CliMemory, TmxVariantsAndUnitsWithoutASourceAreReported) {
  LanguageFolders folders({});
  folders.Write("mixed.tmx",
                "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<header srclang=\"en-US\"/>\n<body>\n"
                "<tu><tuv xml:lang=\"en-US\"><seg>Open <ph>%s</ph></seg></tuv><tuv xml:lang=\"de-DE\"><seg>"
                "<hi>Öffne</hi> %s</seg></tuv><tuv xml:lang=\"fr\"><seg>Ouvrir %s</seg></tuv></tu>\n"
                "<tu srclang=\"de\"><tuv lang=\"de\"><seg>Ja</seg></tuv><tuv lang=\"en\"><seg>Yes</seg></tuv></tu>\n"
                "<tu><tuv xml:lang=\"fr\"><seg>Non</seg></tuv></tu>\n"
                "<tu><tuv xml:lang=\"en-US\"><seg>Empty</seg></tuv><tuv xml:lang=\"de\"><seg/></tuv></tu>\n"
                "</body>\n</tmx>\n");
  const auto run = folders.Run({"tm", "import", "mixed.tmx"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  // Units passed over are warnings, so the import still succeeds with exit status 0 and keeps the
  // rest.
  EXPECT_EQ(run.standardOutput,
            "mixed.tmx:7: warning: tmx: the unit has no variant in its source language \"en-US\"; passed over\n"
            "mixed.tmx:8: warning: tmx: the variant in \"de\" has no text; passed over\n"
            "mixed.tmx: 3 pairs read\nParlivo.TM: 3 pairs, 3 of them new\n");
  // Inline markup is dropped but its text stays: "Open <ph>%s</ph>" is stored as "Open %s". The
  // second unit's own srclang="de" wins over the header's en-US, so German is the source there.
  EXPECT_EQ(PairsOf(ReadBytes(folders.Path("Parlivo.TM"))),
            "de\ten\tmixed.tmx\tJa\tYes\n"
            "en-US\tde-DE\tmixed.tmx\tOpen %s\tÖffne %s\n"
            "en-US\tfr\tmixed.tmx\tOpen %s\tOuvrir %s\n");
}

// A workspace memory an earlier version wrote (the text layout) is used as it is,
// and written in the table layout, its pairs kept, at the next import.
TEST(CliMemory, AMemoryOfTheEarlierLayoutIsUsedAndKeptWhenAnImportRewritesIt) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"quit", "Quit"}, {"open", "Open"}});
  folders.WriteLanguage("German", {{"quit", ""}, {"open", ""}});
  // The file holds two backslashes, the escape for one, so the origin reads as old\.tmx. The lines
  // end in "\r\n", and the CR must not become part of "Beenden".
  folders.Write("Parlivo.TM", "Parlivo translation memory 1\r\nen\tde\told\\\\.tmx\tQuit\tBeenden\r\n");
  auto run = folders.Run({"pretranslate", "English", "German"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(Lines(run.standardOutput).front(),
            "German/vltrcClass.XML:3: info: pretranslated: quit: from the same original (old\\.tmx)");
  EXPECT_NE(ReadBytes(folders.Path("German/vltrcClass.XML")).find("Beenden"), std::string::npos);
  folders.Write("new.tmx",
                "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<header srclang=\"en\"/>\n<body>\n"
                "<tu><tuv xml:lang=\"en\"><seg>Open</seg></tuv><tuv xml:lang=\"de\"><seg>Öffnen</seg></tuv></tu>\n"
                "</body>\n</tmx>\n");
  // One pair comes from the old file and one from the new, hence 2 pairs with 1 of them new.
  run = folders.Run({"tm", "import", "new.tmx"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "new.tmx: 1 pair read\nParlivo.TM: 2 pairs, 1 of them new\n");
  // The table layout separates fields by their bounds and needs no escapes, so the origin now
  // stands with its single backslash.
  EXPECT_EQ(PairsOf(ReadBytes(folders.Path("Parlivo.TM"))),
            "en\tde\tnew.tmx\tOpen\tÖffnen\n"
            "en\tde\told\\.tmx\tQuit\tBeenden\n");
}

}  // namespace
}  // namespace cli_testing

namespace cli_testing {
namespace {

TEST(CliMemory, AFillTheFieldCannotHoldIsLeftOutAsAnError) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "Quit"}, {"b", "Open"}});
  folders.WriteLanguage("German", {{"a", ""}, {"b", ""}});
  // 300 one-byte characters make 300 bytes, 50 more than the 250 the field holds.
  const std::string longer(300, 'x');
  folders.Write("long.tmx", "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<header srclang=\"en\"/>\n<body>\n"
                            "<tu><tuv xml:lang=\"en\"><seg>Quit</seg></tuv><tuv xml:lang=\"de\"><seg>" + longer +
                            "</seg></tuv></tu>\n<tu><tuv xml:lang=\"en\"><seg>Open</seg></tuv><tuv xml:lang=\"de\"><seg>"
                            "Öffnen</seg></tuv></tu>\n</body>\n</tmx>\n");
  // The import accepts the long text. The limit belongs to the resource field, so it comes into
  // play only when the pair is used for a fill.
  ASSERT_EQ(folders.Run({"tm", "import", "long.tmx"}).exitCode, 0);
  const auto run = folders.Run({"pretranslate", "English", "German"});
  // A fill left out as an error gives exit status 1, unlike the 2 of a refused run. The rest is
  // still done: "b" is filled and saved.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.standardOutput,
            "German/vltrcClass.XML:4: info: pretranslated: b: from the same original (long.tmx)\n"
            "German: error: too-long: vltrcClass/a: the translation takes 300 bytes, the field 250; left out\n"
            "German: 1 string filled (1 exact, 0 adapted, 0 fuzzy to review), 1 left untranslated\n");
  // The long translation is left out whole, not cut to 250 bytes, so "a" stays empty in the saved
  // file.
  EXPECT_PRED2(Holds, ReadBytes(folders.Path("German/vltrcClass.XML")), "<StrRes Name=\"a\" Text=\"\"/>");
}

}  // namespace
}  // namespace cli_testing
