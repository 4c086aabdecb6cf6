// A row's texts as the text pane edits them: given back untouched, edited with
// the row's spellings kept, line breaks in the row's form, the field's width.
#include "editor/plain_text/pane_text.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace editor::plain_text {
namespace {

TEST(PaneText, EditsTheRowsTextAsItWasWhenShown) {
  text::ScopedCodePage codePage("UTF-8");
  const PaneText pane("The file exists.&#10;Replace &amp;it?", "Die Datei &#x26; mehr.&#10;Ersetzen?", 40);
  EXPECT_EQ(pane.PlainOriginal(), "The file exists.\nReplace &it?");
  EXPECT_EQ(pane.PlainTranslated(), "Die Datei & mehr.\nErsetzen?");
  EXPECT_FALSE(pane.HasLoose());
  EXPECT_EQ(pane.Stored(pane.PlainTranslated()), "Die Datei &#x26; mehr.&#10;Ersetzen?");
  EXPECT_EQ(pane.Stored("Die Datei & mehr.\nErsetzen?\nJa"), "Die Datei &#x26; mehr.&#10;Ersetzen?&#10;Ja");
  EXPECT_EQ(pane.Use("Die Datei & mehr.\nErsetzen?").bytes, 36u);
  EXPECT_TRUE(pane.Use("Die Datei & mehr.\nErsetzen?").Fits());
  // "&#x26;" kept takes one byte more than "&amp;": " Sof" fits, the next "o" not.
  EXPECT_EQ(pane.FittingLength("Die Datei & mehr.\nErsetzen? Sofort"), 31u);
  EXPECT_EQ(pane.FittingLength("Die Datei & mehr.\nErsetzen?"), 27u);

  // A null translation of an original with CR LF breaks: typed breaks follow it.
  const PaneText empty("a&#13;&#10;b", std::nullopt, 250);
  EXPECT_EQ(empty.PlainTranslated(), "");
  EXPECT_EQ(empty.Stored("x\ny & z"), "x&#13;&#10;y &amp; z");

  // A stray "&" is mended by the first write, even of the text as shown.
  const PaneText stray("Save & Exit", "Speichern & Beenden", 250);
  EXPECT_TRUE(stray.HasLoose());
  EXPECT_EQ(stray.Stored(stray.PlainTranslated()), "Speichern &amp; Beenden");
}

}  // namespace
}  // namespace editor::plain_text
