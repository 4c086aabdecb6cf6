// Each check on a table of cases, from the plainly right to the subtle. Texts are
// written as the resource files store them ("&amp;" is an ampersand).
#include "editor/checks/translation_checker.h"

#include <gtest/gtest.h>

#include <optional>

#include "check_cases.h"

namespace editor::checks {
namespace {

struct Case {
  std::optional<std::string> original;
  std::optional<std::string> translated;
  std::vector<std::string> expected;  // Short() of the findings
};

void ExpectFindings(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const StoredText original = c.original ? StoredText(*c.original) : std::nullopt;
    const StoredText translated = c.translated ? StoredText(*c.translated) : std::nullopt;
    const Findings findings = CheckTranslation(original, translated);
    EXPECT_EQ(Short(findings), c.expected) << "original: " << c.original.value_or("(null)")
                                           << "\ntranslated: " << c.translated.value_or("(null)") << "\n"
                                           << Described(findings);
  }
}

using None = std::vector<std::string>;

TEST(FormatCheck, SpecifiersMustTakeTheSameArguments) {
  ExpectFindings({
      {"Page %d of %d", "Seite %d von %d", None{}},
      {"Page %d of %d", "第 %d 页，共 %d 页", None{}},
      {"Field '%s' not found", "Feld '%s' nicht gefunden", None{}},
      {"Page %d of %d", "Seite %s von %d", {"error format"}},            // a string where an integer goes
      {"Page %d of %d", "Seite %d", {"error format"}},                   // argument 1 dropped
      {"Page %d", "Seite %d von %d", {"error format"}},                  // argument 1 that nobody passes
      {"Copy %0:s to %1:s", "%1:s を %0:s にコピー", None{}},            // indexes make reordering legal
      {"Copy %0:s to %1:s", "Kopiere nach %1:s", {"error format"}},      // %0:s dropped
      {"Copy %s to %s", "%1:s を %0:s にコピー", None{}},
      {"%d%% done", "%d%% erledigt", None{}},                           // %% is a percent sign
      {"%d%% done", "%d% erledigt", {"error format"}},                  // "% e" is no specifier
      {"Value %8.2f", "Wert %-10.3F", None{}},                          // width, precision, either case
      {"Value %*.*f", "Wert %*.*f", None{}},
      {"Value %*.*f", "Wert %f", {"error format", "error format", "error format"}},  // the stars take arguments
      {"%u items", "%x Einträge", None{}},                              // both integers
      {"Pointer %p", "Zeiger %s", {"error format"}},
      {"%.3e", "%g", None{}},                                           // both floating-point
      {"Total %m", "Summe %n", None{}},
      {"Zoom 100%", "缩放 100%", None{}},                               // no Format string at all
      {"Done", "100% erledigt", None{}},                                // a lone % in a plain text
      {"Done", "%d erledigt", {"error format"}},                        // an argument the text never gets
      {"%s", "%z", {"error format", "error format"}},                  // no specifier; %s dropped
      {"Name %s", "Name %", {"error format", "error format"}},
      {"%0:s %0:s", "%0:s", None{}},                                    // the same argument, once
      {"%1:s %0:s", "%s %s", None{}},
  });
}

TEST(FormatCheck, MessagesNameTheSpecifiers) {
  const Findings findings = CheckTranslation("Page %d of %d", "Seite %s");
  ASSERT_EQ(findings.size(), 2u) << Described(findings);
  EXPECT_EQ(findings[0].message, "%s takes a string where %d of the original takes an integer (argument 0)");
  EXPECT_EQ(findings[1].message, "the translation drops %d (argument 1) of the original");
}

TEST(AcceleratorCheck, MarksMustMatchInNumber) {
  ExpectFindings({
      {"&amp;Copy", "&amp;Kopieren", None{}},
      {"&amp;Copy", "复制(&amp;C)", None{}},                            // the East Asian form
      {"&amp;Copy", "コピー(&amp;C)", None{}},
      {"&amp;Copy", "复制", {"warning accelerator"}},
      {"&amp;Copy", "&amp;复制(&amp;C)", {"error accelerator"}},        // one becomes two
      {"Copy", "&amp;Kopieren", {"warning accelerator"}},
      {"Find &amp; Replace", "Suchen &amp; Ersetzen", None{}},          // an ampersand before a blank
      {"Find &amp; Replace", "查找和替换", None{}},
      {"Fish &amp;&amp; Chips", "Fisch &amp;&amp; Pommes", None{}},     // && is a literal ampersand
      {"Fish &amp;&amp; Chips", "Fisch &amp;&amp;Pommes", None{}},
      {"Save &amp;as...", "Speichern &amp;unter...", None{}},
      {"&amp;Файл", "&amp;Datei", None{}},                              // marks in any script
      {"&amp;A and &amp;B", "&amp;A", {"warning accelerator"}},
  });
  const Findings lost = CheckTranslation("&amp;Copy", "复制");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].message, "the accelerator &C of the original is lost: mark a letter with &amp; or end with (&amp;C)");
}

TEST(MarkupCheck, TheTranslationMustBeAValidAttributeValue) {
  ExpectFindings({
      {"Width &lt; height", "Breite &lt; Höhe", None{}},
      {"Say &quot;Hi&quot;", "Sag &quot;Hallo&quot;", None{}},
      {"It&apos;s &#169; &#xA9;", "Es ist &#169; &#xa9;", None{}},
      {"Width &lt; height", "Breite < Höhe", {"error markup"}},
      {"Say &quot;Hi&quot;", "Sag \"Hallo\"", {"error markup", "error markup"}},
      {"&amp;Copy", "&Kopieren", {"error markup"}},                   // a raw & still reads as a mark
      {"Write &amp;nbsp;", "Schreibe &nbsp;", {"error markup"}},       // no XML entity
      {"Null", "Null &#0;", {"error markup"}},                           // refers to no character
      {"Null", "Null &#xD800;", {"error markup"}},
      {"Null", "Null &#x;", {"error markup"}},
      {"Null", "Null &#99999999999999999999;", {"error markup"}},
      {"Bell", "Glocke \x07", {"error markup"}},
      // A name ends at its ";" only; the raw "&" still reads as a mark.
      {"Save and go", "Speichern &amp gehen; los", {"error markup", "warning accelerator"}},
      {"Save and go", "Speichern &am\xC3\xA9; los", {"error markup", "warning accelerator"}},
      {"<<<<<", "<<<<<", {"error markup", "error markup", "error markup"}},  // three shown, the rest counted
  });
  const Findings raw = CheckTranslation("Width &lt; height", "Breite < Höhe");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].message, "a raw '<' makes the file malformed: write &lt; (character 8)");
  const Findings many = CheckTranslation("<<<<<", "<<<<<");
  EXPECT_EQ(many.back().message, "a raw '<' makes the file malformed: write &lt; (character 3), and 2 more");
}

TEST(MarkupCheck, LineBreaksAndTabsOfTheOriginalStay) {
  ExpectFindings({
      {"Line one&#10;Line two", "Zeile eins&#xA;Zeile zwei", None{}},    // either way of writing it
      {"Line one&#13;&#10;Line two", "Zeile eins&#xD;&#xA;Zeile zwei", None{}},
      {"Line one&#10;Line two", "Zeile eins Zeile zwei", {"error markup"}},
      {"Name&#9;Value", "Name Wert", {"error markup"}},
      {"Name&#9;Value", "Name\tWert", {"error markup"}},                // a raw tab loads as a blank
      {"One line", "Eine&#10;Zeile", {"error markup"}},
  });
}

TEST(BlanksCheck, LeadingTrailingAndDoubledBlanks) {
  ExpectFindings({
      {"Name: ", "Name: ", None{}},
      {" (copy)", " (Kopie)", None{}},
      {"Name: ", "Name:", {"warning blanks"}},
      {"Name:", "Name: ", {"warning blanks"}},
      {" (copy)", "(Kopie)", {"warning blanks"}},
      {"Name: ", "名称：", None{}},                                    // the full-width colon holds the space
      {"Name: ", "名称:", {"warning blanks", "warning half-width-colon"}},
      {"Page setup", "Seite  einrichten", {"warning blanks"}},
      {"Page  setup", "Seite  einrichten", None{}},                     // the original has one too
      {"Page setup ", "Seite einrichten  ", {"warning blanks"}},        // trailing, told once
      {"Page&#160;setup", "Seite&#160;einrichten", None{}},
      {"Page ", "&#160;", {"warning blanks"}},                         // all blank: told once
  });
}

TEST(PunctuationCheck, TheClosingMarkStays) {
  ExpectFindings({
      {"File '%s' not found.", "Datei '%s' nicht gefunden.", None{}},
      {"File '%s' not found.", "找不到文件“%s”。", None{}},           // full-width equals in Chinese
      {"Save changes?", "変更を保存しますか？", None{}},
      {"Name:", "名前：", None{}},
      {"Done!", "完成！", None{}},
      {"Open...", "打开…", None{}},                                     // ... and … are equals
      {"Open...", "打开……", None{}},
      {"&amp;Open...", "打开(&amp;O)...", None{}},
      {"&amp;Open...", "開く...(&amp;O)", None{}},                      // the accelerator after the mark
      {"Open...", "Öffnen…", None{}},
      {"Name:", "Nom :", None{}},                                       // the French blank before a colon
      {"File '%s' not found.", "Datei '%s' nicht gefunden", {"warning punctuation"}},
      {"Save changes?", "Änderungen speichern.", {"warning punctuation"}},
      {"Page setup", "Seite einrichten.", {"warning punctuation"}},
      {"Open...", "Öffnen", {"warning punctuation"}},
      {"Open...", "Öffnen.", {"warning punctuation"}},
      {"File not found.", "Fichier introuvable。", {"warning punctuation"}},  // full-width only in CJK text
  });
  const Findings findings = CheckTranslation("Save changes?", "Änderungen speichern.");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].message, "the original ends with '?', the translation with '.'");
}

TEST(PresenceChecks, UntranslatedUnchangedAndOnlyInTheTranslation) {
  ExpectFindings({
      {"Page setup", std::nullopt, {"warning untranslated"}},
      {"Page setup", "", {"warning untranslated"}},
      {"Page <setup", "", {"warning untranslated"}},                    // nothing else is checked then
      {"", "", None{}},
      {std::nullopt, std::nullopt, None{}},
      {"", std::nullopt, None{}},
      {std::nullopt, "Seite", {"warning only-in-translation"}},
      {std::nullopt, "Seite <", {"error markup", "warning only-in-translation"}},
      {"Page setup", "Page setup", {"warning unchanged"}},
      {"Save changes to report '%s'?", "Save changes to report '%s'?", {"warning unchanged"}},
      {"Name", "Name", None{}},                                         // one word is often the same
      {"Position: %s, %s", "Position: %s, %s", None{}},
      {"Page %d", "Page %d", None{}},
      {"100%", "100%", None{}},
      {"Page setup", "page setup", None{}},
      {"", "Seite", None{}},
  });
}

}  // namespace
}  // namespace editor::checks

namespace editor::checks {
namespace {

TEST(WordingChecks, NumbersDoubledWordsBracketsAndTheCjkColon) {
  ExpectFindings({
      // numbers: kept in any order; lost or changed ones reported; Format items are no numbers.
      {"Page 1 of 10", "Seite 1 von 10", None{}},
      {"Between 5 and 12", "12 bis 5", None{}},
      {"Wait 5 seconds", "Warte 6 Sekunden", {"warning numbers"}},
      {"Copies: 2", "Kopien: zwei", {"warning numbers"}},
      {"Page %0:d of %1:d", "Seite %1:d von %0:d", None{}},   // the indexes are the items'
      {"Width %5d", "Breite %6d", None{}},                      // a width is the item's, no number
      {"Page 3", "第 ３ 页", None{}},                            // full-width digits are digits
      {"All pages in one file", "すべてのページを 1 つのファイルに", None{}},  // a number added is the language's
      {"Line&#10;2", "Zeile&#10;2", None{}},                    // a reference is no number
      // doubled-word: blanks between, letter case aside; CJK repeats are words of their own.
      {"Delete the record", "Datensatz den den löschen", {"warning doubled-word"}},
      {"Delete the record", "Delete The the record", {"warning doubled-word"}},
      {"Bye bye", "Tschüss tschüss", None{}},                   // the original doubles it too
      {"Thanks", "谢谢", None{}},
      {"Band, band", "Band, Band", None{}},                     // a comma between
      // brackets: they pair up; full-width pairs with half-width; the (&X) form is the accelerator's.
      {"Format (a number)", "格式（数字）", None{}},
      {"Format (a number)", "格式（数字)", None{}},
      {"Format", "格式 (例如 #,##0.00)", None{}},              // added in pairs: the translation's style
      {"Format (a number)", "Format (eine Zahl", {"warning brackets"}},
      {"Format [a number]", "Format a number]", {"warning brackets"}},
      {"Format (a number)", "Format (eine [Zahl)]", {"warning brackets"}},
      {"&amp;Open", "打开(&amp;O)", None{}},
      {"Closed)", "Geschlossen)", None{}},                      // the original does not pair up either
      // half-width-colon: a Chinese or Japanese text ends with the full-width colon.
      {"Find what:", "查找内容:", {"warning half-width-colon"}},
      {"Find what:", "検索する文字列 : ", {"warning blanks", "warning half-width-colon"}},
      {"Find what:", "查找内容：", None{}},
      {"Find what:", "Suchen nach:", None{}},
      {"Time", "时间 12:30", None{}},                           // a colon inside the text
      {"名称:", "名称:", None{}},                               // as a Chinese original has it
  });
}

TEST(PresenceChecks, ASingleLatinWordLeftInAnotherScript) {
  const struct {
    const char* text;
    bool reported;
  } cases[] = {
      {"Delete", true}, {"Zoom", true}, {"OK", false}, {"HTML", false}, {"PDF", false},
      {"iPhone", false}, {"PostScript", false}, {"x", false}, {"100", false}, {"Export to PDF", true},
  };
  for (const auto& c : cases) {
    TranslationChecker checker;
    Findings findings;
    checker.Check(std::string_view(c.text), std::string_view(c.text), findings);
    const bool twoWords = std::string_view(c.text).find(' ') != std::string_view::npos;
    EXPECT_EQ(!findings.empty(), twoWords) << c.text << " in a Latin translation";
    checker.SetTranslationInOtherScript(true);
    checker.Check(std::string_view(c.text), std::string_view(c.text), findings);
    EXPECT_EQ(Short(findings), c.reported ? None{"warning unchanged"} : None{}) << c.text << " in another script";
  }
}

}  // namespace
}  // namespace editor::checks

namespace editor::checks {
namespace {

TEST(WordingChecks, WhatTheReadingNotesForThemIsRightInEveryForm) {
  ExpectFindings({
      {"One&#10;line", "Zeile&#10;zeile", {"warning doubled-word"}},  // a line break between
      {"One line", "Zeile\xC2\xA0zeile", {"warning doubled-word"}},    // a no-break space
      {"Page %d of 3", "Seite %d von 4", {"warning numbers"}},         // a "%" before the digits
      {"Page 3", "Seite &#51;", None{}},                               // a digit written as a reference
      {"Format", "Format &#40;a", {"warning brackets"}},              // a bracket written as a reference
      {"Copies: 1, 2, 3, 4, 5, 6, 7, 8, 9", "Kopien: 9, 8, 7, 6, 5, 4, 3, 2, 1", None{}},  // more than it keeps
      {"Copies: 1, 2, 3, 4, 5, 6, 7, 8, 9", "Kopien: 9, 8, 7, 6, 5, 4, 3, 2", {"warning numbers"}},
  });
}

}  // namespace
}  // namespace editor::checks
