// A language pair out to PO and XLIFF and back through parlivo-cli: nothing lost,
// nothing changed that the file did not change, the rest written as Save writes it.
#include <gtest/gtest.h>

#include "exchange_support.h"

namespace exchange_testing {
namespace {

using cli_testing::Holds;
using cli_testing::Lines;

// Each entry doubles as the file extension, and export tells the format from the extension when it
// is given no --format.
constexpr const char* kFormats[] = {"po", "xlf"};

// Escapes plain text for a quoted PO string, so &Neu "x" becomes &Neu \"x\". Bytes that need no
// escape, UTF-8 sequences included, pass through as they are.
std::string PoEscaped(std::string_view plain) {
  std::string out;
  for (char c : plain) {
    // The comma keeps both appends under the one condition: first the backslash, then the
    // character itself.
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// Escapes for element content only: quotes, line breaks and tabs stay literal, so the result must
// not be put into an attribute. Working character by character keeps the ampersand of a fresh &lt;
// from being escaped again.
std::string XmlEscaped(std::string_view plain) {
  std::string out;
  for (char c : plain) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// A small PO that changes one string: importing it makes the import write every
// file of the language through the export.
std::string OneChangePo(const std::string& language, const std::string& context, const std::string& msgid,
                        const std::string& msgstr) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: " + language +
         "\\n\"\n\nmsgctxt \"" + context + "\"\nmsgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"\n";
}

// The export is taken first, then one string is changed by a separate import, and only then does
// the export come back in. Without that change the last import would have nothing to alter, and
// equal bytes would say nothing about how the files are written.
TEST(ExchangeRoundTrip, EverySamplePairComesBackByteIdentical) {
  const struct {
    const char* original;
    const char* translated;
    // Goes into the Language header of change.po, so it has to be the code of the translated
    // language, not of the original.
    const char* code;
  } pairs[] = {
      {"English", "Chinese", "zh_CN"}, {"English", "German", "de"},  {"English", "Japanese", "ja"},
      {"English", "Russian", "ru"},    {"English", "French", "fr"},  {"German", "English", "en"},
      {"English", "Spanish", "es"},  // a translation in progress: strings missing, one empty
  };
  for (const auto& pair : pairs) {
    for (const char* format : kFormats) {
      SCOPED_TRACE(std::string(pair.original) + " " + pair.translated + " " + format);
      LanguageFolders folders({pair.original, pair.translated});
      const auto before = LanguageBytes(folders, pair.translated);
      const std::string file = std::string("out.") + format;
      auto run = folders.Run({"export", pair.original, pair.translated, file});
      // Stops the test on failure, since the last import reads the file this export writes.
      ASSERT_EQ(run.exitCode, 0) << run.standardError;

      // One string changed first, so that every file is written again.
      folders.Write("change.po", OneChangePo(pair.code, "vltrcClass/clsBand", "Band", "Changed"));
      run = folders.Run({"import", pair.translated, "change.po"});
      ASSERT_EQ(run.exitCode, 0) << run.standardOutput << run.standardError;
      // The colon and space before the 1 matter: without them a count such as 11 would match too.
      EXPECT_PRED2(Holds, run.standardOutput, ": 1 strings changed");
      // Shows that the change reached the disk, so that the equality below is a real restoration.
      EXPECT_NE(LanguageBytes(folders, pair.translated), before);

      run = folders.Run({"import", pair.translated, file});
      EXPECT_EQ(run.exitCode, 0) << run.standardOutput << run.standardError;
      // Again exactly one: the string changed above goes back, and no other text of the export may
      // count as different.
      EXPECT_PRED2(Holds, run.standardOutput, ": 1 strings changed, ");
      EXPECT_EQ(LanguageBytes(folders, pair.translated), before);
    }
  }
}

// Texts with everything a resource file escapes or a tool could mangle.
const std::vector<std::pair<std::string, std::string>> kTrickyEnglish = {
    {"accel", "&amp;File"},
    {"apostrophe", "Author's name"},
    {"cjk", "\xE6\x96\x87\xE4\xBB\xB6(&amp;F)"},
    {"emoji", "Smile \xF0\x9F\x98\x80 and clef \xF0\x9D\x84\x9E"},
    {"entities", "a &lt; b &gt; c &amp;nbsp;"},
    {"lines", "Line&#xA;Two&#x9;Three"},
    {"numeric", "&#x41;&#66;C"},
    {"quotes", "Say &quot;hi&quot;"},
    {"untranslated", "Nothing yet"},
};
// The same nine identifiers as the English list, as the attribute spells them, references
// included. Only the last is empty, which gives the 8 unchanged and 1 untranslated expected below.
// The "emoji" literal is split because a hex escape takes in every hex digit after it, and the c
// of "cheln" is one.
const std::vector<std::pair<std::string, std::string>> kTrickyGerman = {
    {"accel", "&amp;Datei"},
    {"apostrophe", "Name des Autors"},
    {"cjk", "\xE6\x96\x87\xE4\xBB\xB6(&amp;D)"},
    {"emoji", "L\xC3\xA4" "cheln \xF0\x9F\x98\x80"},
    {"entities", "a &lt; b &gt; c &amp;nbsp;"},
    {"lines", "Zeile&#xA;Zwei"},
    {"numeric", "&#x41;&#66;C"},
    {"quotes", "Sag &quot;hallo&quot;"},
    {"untranslated", ""},
};

// Goes through three stages: the exported files hold decoded text, importing them unchanged leaves
// the bytes alone, and importing changed text writes it with the references the resource files
// use.
TEST(ExchangeRoundTrip, TextsGoOutPlainAndComeBackInTheFormSaveWrites) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", kTrickyEnglish);
  folders.WriteLanguage("German", kTrickyGerman);
  const auto before = LanguageBytes(folders, "German");

  auto run = folders.Run({"export", "English", "German", "de.po"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string po = ReadFile(folders.Path("de.po"));
  for (const char* plain : {"msgid \"&File\"", "msgstr \"&Datei\"", "msgid \"Author's name\"",
                            "msgid \"Say \\\"hi\\\"\"", "msgid \"a < b > c &nbsp;\"", "msgid \"ABC\"",
                            "msgstr \"\xE6\x96\x87\xE4\xBB\xB6(&D)\"", "\"Line\\n\"\n\"Two\\tThree\"",
                            "msgstr \"L\xC3\xA4" "cheln \xF0\x9F\x98\x80\"", "#: English/vltrcClass.XML:5\n"
                            "msgctxt \"vltrcClass/cjk\""}) {
    EXPECT_PRED2(Holds, po, plain);
  }
  run = folders.Run({"export", "English", "German", "de.xlf"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string xliff = ReadFile(folders.Path("de.xlf"));
  EXPECT_PRED2(Holds, xliff, "<source>Say &quot;hi&quot;</source>");
  // The line break, &#xA; in the resource file, stands here as a real one inside the element.
  EXPECT_PRED2(Holds, xliff, "<target state=\"translated\">Zeile\nZwei</target>");
  EXPECT_PRED2(Holds, xliff, "<target state=\"needs-translation\" />");

  // Unchanged texts stay as written, whatever references they use.
  for (const char* file : {"de.po", "de.xlf"}) {
    run = folders.Run({"import", "German", file});
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput;
    // Eight and one make up the nine strings. The empty translation is counted on its own and is
    // not taken as a change to an empty text.
    EXPECT_PRED2(Holds, run.standardOutput, "German: 0 strings changed, 8 unchanged, 1 untranslated");
    // Bytes are compared, not texts, because rewriting &#x41; as A would keep the meaning and
    // still alter the file.
    EXPECT_EQ(LanguageBytes(folders, "German"), before);
  }

  // Every text changed, in both formats: the plain texts come back encoded.
  const struct {
    const char* id;
    const char* translation;  // plain
    const char* line;         // the line the import writes
  } changes[] = {
      {"accel", "&Neu \"x\"", "  <StrRes Name=\"accel\" Text=\"&amp;Neu &quot;x&quot;\"/>"},
      {"apostrophe", "Autor's <Name>", "  <StrRes Name=\"apostrophe\" Text=\"Autor's &lt;Name&gt;\"/>"},
      {"emoji", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "  <StrRes Name=\"emoji\" Text=\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\"/>"},
      {"lines", "Eins\nZwei\tDrei", "  <StrRes Name=\"lines\" Text=\"Eins&#xA;Zwei&#x9;Drei\"/>"},
      {"untranslated", "\xE4\xB8\xAD\xE6\x96\x87 & more", "  <StrRes Name=\"untranslated\" Text=\"\xE4\xB8\xAD\xE6\x96\x87 &amp; more\"/>"},
  };
  std::string changedPo = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: de\\n\"\n";
  // In XLIFF the key is spread over two places: the original attribute names the resource file and
  // the unit id names the string. The PO has both in msgctxt, as in vltrcClass/accel.
  std::string changedXliff = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" "
                      "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n<file original=\"vltrcClass.XML\" "
                      "source-language=\"en\" target-language=\"de\" datatype=\"plaintext\"><body>\n";
  for (const auto& c : changes) {
    // The msgid is x for every entry and matches no English text, so the strings can be found by
    // their key alone. The differing msgctxt keeps the entries distinct despite the equal msgid.
    changedPo += "\nmsgctxt \"vltrcClass/" + std::string(c.id) + "\"\nmsgid \"x\"\nmsgstr \"" + PoEscaped(c.translation) + "\"\n";
    changedXliff += "<trans-unit id=\"" + std::string(c.id) + "\"><source>x</source><target>" + XmlEscaped(c.translation) +
             "</target></trans-unit>\n";
  }
  changedXliff += "</body></file></xliff>\n";
  folders.Write("changed.po", changedPo);
  folders.Write("changed.xlf", changedXliff);
  for (const char* file : {"changed.po", "changed.xlf"}) {
    SCOPED_TRACE(file);
    // Puts the old texts back before each format. Otherwise the second file would find its five
    // translations already in place and report no change.
    folders.WriteLanguage("German", kTrickyGerman);
    run = folders.Run({"import", "German", file});
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput << run.standardError;
    // The counts cover the strings in the imported file, not the language: the four strings that
    // have no entry appear in neither number.
    EXPECT_PRED2(Holds, run.standardOutput, "German: 5 strings changed, 0 unchanged");
    const std::string written = ReadFile(folders.Path("German/vltrcClass.XML"));
    // The table holds the lines without their ending; adding CR LF here checks that the import
    // writes that ending as well.
    for (const auto& c : changes) EXPECT_PRED2(Holds, written, std::string(c.line) + "\r\n");
    // This string has no entry in the import, so its numeric references must survive although
    // other lines of the same file were rewritten.
    EXPECT_PRED2(Holds, written, "  <StrRes Name=\"numeric\" Text=\"&#x41;&#66;C\"/>\r\n");
    EXPECT_EQ(ReadFile(folders.Path("German/vltrcDesgn.XML")), before.at("vltrcDesgn"));
  }
}

// English and German share "both" and "empty", while "missing" is only in English and "extra" only
// in German, so one pair of files covers all four cases.
TEST(ExchangeRoundTrip, MissingAndEmptyTranslationsAreMarkedAndTranslatedOnlyStringsLeftOut) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"both", "Both"}, {"empty", "Empty"}, {"missing", "Missing"}});
  folders.WriteLanguage("German", {{"both", "Beide"}, {"empty", ""}, {"extra", "Nur Deutsch"}});

  auto run = folders.Run({"export", "English", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 0);
  // The three strings are those of English; "empty" is the untranslated one, and "extra" is not
  // counted.
  EXPECT_EQ(run.standardOutput, "de.po: 3 strings of English and German (1 untranslated, 1 missing in German)\n");
  EXPECT_EQ(Lines(run.standardError),
            std::vector<std::string>{"German/vltrcClass.XML:5: warning: translated-only: vltrcClass/extra has no "
                                     "text in English; not exported"});
  const std::string po = ReadFile(folders.Path("de.po"));
  EXPECT_PRED2(Holds, po, "#. Not in German/vltrcClass.XML yet\n#: English/vltrcClass.XML:5\n"
                          "msgctxt \"vltrcClass/missing\"\nmsgid \"Missing\"\nmsgstr \"\"\n");
  EXPECT_FALSE(Holds(po, "extra"));

  // The dash sends the file to standard output. It has no extension to tell the format from, so
  // --format names it.
  run = folders.Run({"export", "--format", "xliff", "English", "German", "-"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_PRED2(Holds, run.standardOutput, "<trans-unit id=\"both\" xml:space=\"preserve\" approved=\"yes\">");
  EXPECT_PRED2(Holds, run.standardOutput, "<target state=\"needs-translation\" />");
  // A missing string gets the state new and a note, where an existing but empty one gets
  // needs-translation. That keeps the two cases apart for whoever translates the file.
  EXPECT_PRED2(Holds, run.standardOutput, "<target state=\"new\" />\n        <note>Not in German/vltrcClass.XML yet</note>");
  EXPECT_PRED2(Holds, run.standardOutput, "source-language=\"en\" target-language=\"de\"");

  // A translation of the missing string adds it where Save puts it; the rest merges.
  folders.Write("filled.po",
                OneChangePo("de", "vltrcClass/missing", "Missing", "Fehlt") +
                    "\nmsgctxt \"vltrcClass/empty\"\nmsgid \"Empty\"\nmsgstr \"Leer\"\n");
  run = folders.Run({"import", "German", "filled.po"});
  EXPECT_EQ(run.exitCode, 0);
  // Filling the empty "empty" counts as a change, while "missing" had no line in German and counts
  // as added.
  EXPECT_EQ(Lines(run.standardOutput),
            std::vector<std::string>{"German: 1 strings changed, 1 added from English, 0 unchanged, 0 untranslated "
                                     "in filled.po"});
  // The whole file is compared: "extra" survives although the export left it out, and the added
  // string lands after it, in the order of the identifiers.
  EXPECT_EQ(ReadFile(folders.Path("German/vltrcClass.XML")),
            "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n"
            "  <StrRes Name=\"both\" Text=\"Beide\"/>\r\n  <StrRes Name=\"empty\" Text=\"Leer\"/>\r\n"
            "  <StrRes Name=\"extra\" Text=\"Nur Deutsch\"/>\r\n  <StrRes Name=\"missing\" Text=\"Fehlt\"/>\r\n"
            "</Resources>\r\n");
}

// Strings the translation lacks go out marked as not there yet and come back, once
// translated, into the file of their name where Save puts them: the sample files,
// which are in Save's order, come back byte for byte.
TEST(ExchangeRoundTrip, StringsTheTranslationLacksComeBackWhereSaveWritesThem) {
  const struct {
    const char* file;
    const char* id;
    const char* line;    // in the German sample
    const char* plain;   // its text as PO and XLIFF carry it
  } lacking[] = {
      {"vltrcClass", "clsAuthorName", "  <StrRes Name=\"clsAuthorName\" Text=\"Name des Autors\"/>\r\n",
       "Name des Autors"},  // the first of its file
      {"vltrcDesgn", "dsgFindReplaceTitle",
       "  <StrRes Name=\"dsgFindReplaceTitle\" Text=\"Suchen &amp; Ersetzen\"/>\r\n", "Suchen & Ersetzen"},
      {"vltrcInsp", "insVAlignTop", "  <StrRes Name=\"insVAlignTop\" Text=\"Oben\"/>\r\n", "Oben"},  // the last
  };
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    LanguageFolders folders({"English", "German"});
    const auto sample = LanguageBytes(folders, "German");
    for (const auto& l : lacking) {
      std::string bytes = sample.at(l.file);
      // The line carries its CR LF, so removing it leaves no blank line behind. If the sample no
      // longer held the line, find would return npos and erase would throw, so the test could not
      // pass unnoticed.
      bytes.erase(bytes.find(l.line), std::string_view(l.line).size());
      folders.Write(std::string("German/") + l.file + ".XML", bytes);
    }
    const std::string file = std::string("de.") + format;
    auto run = folders.Run({"export", "English", "German", file});
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    // One string was taken from each of three files, and the sample has no empty translation.
    EXPECT_PRED2(Holds, run.standardOutput, "(0 untranslated, 3 missing in German)");

    // Translated as a tool fills in an empty translation.
    std::string exported = ReadFile(folders.Path(file));
    for (const auto& l : lacking) {
      // The XLIFF search starts at the file element, since the same id may occur in several files.
      // If that element is not found, the outer search starts at npos and fails too, which the
      // assertion below catches.
      std::size_t at = std::string(format) == "po"
                           ? exported.find("msgctxt \"" + std::string(l.file) + "/" + l.id + "\"\n")
                           : exported.find("<trans-unit id=\"" + std::string(l.id) + "\"",
                                           exported.find("<file original=\"" + std::string(l.file) + ".XML\""));
      ASSERT_NE(at, std::string::npos) << l.id;
      const std::string empty = std::string(format) == "po" ? "msgstr \"\"\n" : "<target state=\"new\" />";
      // Searching on from the entry's start finds its own translation first, which is empty
      // because the string was removed from German.
      at = exported.find(empty, at);
      ASSERT_NE(at, std::string::npos) << l.id;
      // The PO takes the text as it is, as none of the three holds a character that PO escapes. In
      // XLIFF the ampersand of "Suchen & Ersetzen" has to be escaped.
      exported.replace(at, empty.size(),
                       std::string(format) == "po" ? "msgstr \"" + std::string(l.plain) + "\"\n"
                                                   : "<target>" + XmlEscaped(l.plain) + "</target>");
    }
    folders.Write(file, exported);
    if (std::string(format) == "po") {
      // Checks that the edited file is still valid PO, so that a failing import is not put down to
      // a bad edit.
      EXPECT_EQ(RunTool(folders, {"msgfmt", "--check", "-o", "/dev/null", file}).exitCode, 0);
    }
    run = folders.Run({"import", "German", file});
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput << run.standardError;
    // Three added and 293 unchanged make 296, the number of strings in the export.
    EXPECT_PRED2(Holds, run.standardOutput, "German: 0 strings changed, 3 added from English, 293 unchanged");
    EXPECT_EQ(LanguageBytes(folders, "German"), sample);
  }
}

// An added string is checked as a changed one, at its new line; one is found by
// its reference too, when a converter dropped its key; a key that neither language
// holds is still reported; without the original's folder nothing is added.
TEST(ExchangeRoundTrip, AnAddedStringIsCheckedAndOnlyTheOriginalsStringsAreAdded) {
  LanguageFolders folders({});
  folders.WriteLanguage("English", {{"a", "A"}, {"count", "%d files"}, {"size", "Size"}});
  folders.WriteLanguage("German", {{"a", "a"}});
  const std::string po = OneChangePo("de", "vltrcClass/count", "%d files", "%s Dateien") +
                         "\nmsgctxt \"vltrcClass/zz\"\nmsgid \"Z\"\nmsgstr \"z\"\n"
                         "\n#: English/vltrcClass.XML:5\nmsgid \"Size\"\nmsgstr \"Gr\xC3\xB6\xC3\x9F" "e\"\n";
  folders.Write("de.po", po);
  auto run = folders.Run({"import", "--dry-run", "German", "de.po"});
  EXPECT_PRED2(Holds, run.standardOutput, "2 added from English, 0 unchanged, 0 untranslated in de.po (dry run");
  // The dry run reports two additions but must leave the German file without them.
  EXPECT_EQ(ReadFile(folders.Path("German/vltrcClass.XML")).find("count"), std::string::npos);

  run = folders.Run({"import", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Lines(run.standardOutput),
            (std::vector<std::string>{
                "de.po:10: error: unknown-string: vltrcClass/zz is no string of German's or English's resource "
                "files; not added",
                "German/vltrcClass.XML:4: error: format: count: %s takes a string where %d of the original takes an "
                "integer (argument 0)",
                "German: 0 strings changed, 2 added from English, 0 unchanged, 0 untranslated in de.po"}));
  // The format error does not hold the string back: "%s Dateien" is written even though the exit
  // status is 1. Comparing the whole map also shows that "zz" was not added.
  EXPECT_EQ(PlainTexts(folders, "German"),
            (std::map<Key, std::string>{{{"vltrcClass", "a"}, "a"},
                                        {{"vltrcClass", "count"}, "%s Dateien"},
                                        {{"vltrcClass", "size"}, "Gr\xC3\xB6\xC3\x9F" "e"}}));

  // With no English folder to compare with, nothing can be added.
  folders.WriteLanguage("German", {{"a", "a"}});
  std::filesystem::rename(folders.Path("English"), folders.Path("Source"));
  run = folders.Run({"import", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_PRED2(Holds, run.standardOutput, "de.po:6: error: unknown-string: vltrcClass/count is no string of "
                                          "German's resource files; not added");
  EXPECT_EQ(PlainTexts(folders, "German").count({"vltrcClass", "count"}), 0u);
}

TEST(ExchangeRoundTrip, AKeyNamesItsStringAndAReferenceOnlyWhenTheKeyIsGone) {
  LanguageFolders folders({});
  // Both strings have the same English text, so the source text cannot tell which one an entry
  // means.
  folders.WriteLanguage("English", {{"a", "OK"}, {"b", "OK"}});
  folders.WriteLanguage("German", {{"a", "ok a"}, {"b", "ok b"}});
  // Line 4 is b's: the first entry keeps to its key, the second (no msgctxt, as
  // xliff2po writes it) follows its reference.
  folders.Write("de.po", OneChangePo("de", "vltrcClass/a", "OK", "Neu a") +
                             "\n#: English/vltrcClass.XML:4\nmsgid \"OK\"\nmsgstr \"Neu b\"\n");
  std::string po = ReadFile(folders.Path("de.po"));
  // OneChangePo writes no reference, so one is put in before the only msgctxt. It points to "b"
  // while the key says "a", which sets the two against each other.
  po.insert(po.find("msgctxt"), "#: English/vltrcClass.XML:4\n");
  folders.Write("de.po", po);
  const auto run = folders.Run({"import", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 0) << run.standardOutput;
  const auto texts = PlainTexts(folders, "German");
  // Had the reference won over the key, "a" would still read "ok a".
  EXPECT_EQ(texts.at({"vltrcClass", "a"}), "Neu a");
  EXPECT_EQ(texts.at({"vltrcClass", "b"}), "Neu b");
}

// xliff2po, given an XLIFF of ours, writes each entry's reference as the unit's id
// alone: an id that one file holds leads to its string, one that two files hold to
// none, which is reported.
TEST(ExchangeRoundTrip, AReferenceThatIsAnIdentifierLeadsToTheOneStringWithIt) {
  LanguageFolders folders({});
  for (const char* language : {"English", "German"}) {
    folders.WriteLanguage(language, {{"only", "Only"}, {"twice", "Twice"}});
    folders.WriteResourceFile(language, "vltrcDesgn", {{"twice", "Twice"}});
  }
  folders.Write("de.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: de\\n\"\n\n"
                         "#: only\nmsgid \"Only\"\nmsgstr \"Nur\"\n\n#: twice\nmsgid \"Twice\"\nmsgstr \"Zweimal\"\n");
  const auto run = folders.Run({"import", "German", "de.po"});
  EXPECT_EQ(run.exitCode, 1) << run.standardOutput;
  EXPECT_PRED2(Holds, run.standardOutput, "de.po:11: error: unknown-string: \"Twice\" names no string");
  const auto texts = PlainTexts(folders, "German");
  EXPECT_EQ(texts.at({"vltrcClass", "only"}), "Nur");
  // Neither of the two candidates may be picked: both keep their text, while the entry for "only"
  // is imported despite the error.
  EXPECT_EQ(texts.at({"vltrcClass", "twice"}), "Twice");
  EXPECT_EQ(texts.at({"vltrcDesgn", "twice"}), "Twice");
}

TEST(ExchangeRoundTrip, ExportNamesItsFormatOrRefuses) {
  LanguageFolders folders({"English", "German"});
  // Status 2 stands for a command that could not be carried out, unlike the 1 with which import
  // reports bad entries. The second case shows that a given --format is judged even when the
  // extension alone would have been enough.
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* firstLine;  // of standard error
  } cases[] = {
      {{"export", "English", "German", "out.txt"}, 2,
       "parlivo-cli export: cannot tell the format from 'out.txt': give --format xliff or --format po"},
      {{"export", "--format=mo", "English", "German", "out.po"}, 2,
       "parlivo-cli export: unknown format 'mo': xliff or po"},
      {{"export", "English", "German"}, 2, "parlivo-cli export: too few arguments"},
      {{"export", "English", "Klingon", "out.po"}, 2, "parlivo-cli export: Cannot open file"},
      {{"export", "English", "German", "nowhere/out.po"}, 2, "parlivo-cli export: Cannot create file"},
  };
  for (const auto& c : cases) {
    const auto run = folders.Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.status) << c.firstLine;
    EXPECT_PRED2(Holds, run.standardError, c.firstLine);
  }
  // The same name was refused in the first case; with --format the extension no longer matters,
  // and the content below shows that PO was written.
  EXPECT_EQ(folders.Run({"export", "--format", "po", "English", "German", "out.txt"}).exitCode, 0);
  EXPECT_PRED2(Holds, ReadFile(folders.Path("out.txt")), "msgctxt \"vltrcClass/clsBand\"");
}

}  // namespace
}  // namespace exchange_testing
