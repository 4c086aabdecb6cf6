// What the user types where the editor takes it at its word, on a virtual X screen:
// a language name typed into the real Translated box only completes (the first letter
// of "French" completes to "Farsi", which has no folder here, and nothing is read or
// shown for it) and is imported once Enter accepts it, "Save" then writing the French
// files; a translation longer than its field is refused in a real message box and
// stays in its cell until it fits. What lands on disk is checked against the editor's
// logic taking the same steps on a copy of the folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

constexpr const char* kBoxTitle = "^Parlivo$";  // the application's message boxes
constexpr int kTranslatedBoxX = 480, kSaveX = 689, kHeadY = 14;
constexpr int kTranslatedX = 576, kFirstRowY = 85;  // the first row's Translated cell

struct TypedName {
  const char* name;
  const char* keys;      // pressed after typing "French"
  const char* imported;  // the language Translated holds at Save
  const char* codePage;
};

void PrintTo(const TypedName& c, std::ostream* out) { *out << c.name; }

class TypedInputE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("typed_input_e2e", {"reference"})) return;
    text::SetCodePage("UTF-8");
    for (const char* language : {"English", "Chinese", "French"}) {
      CopySample(language, Program());
      CopySample(language, root_ / "reference");
    }
  }

  // The reference table after the first start's two imports.
  std::string StartReference(editor::TResourceTable& table) {
    const std::string reference = (root_ / "reference").string() + "/";
    table.CreateEmpty();
    editor::ImportLanguage(table, reference, "English", "Original");
    editor::ImportLanguage(table, reference, "Chinese", "Translated");
    return reference;
  }
  // The table file, and each language's files, as the reference left them.
  void ExpectAsTheReference(editor::TResourceTable& table) {
    table.SetFiltered(false);
    table.SaveToXml((root_ / "reference/Parlivo.XML").string());
    auto expectSame = [&](const std::string& relative) {
      const std::string actual = ReadAll(root_ / "program" / relative);
      const std::string expected = ReadAll(root_ / "reference" / relative);
      std::size_t at = 0;
      while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
      const std::size_t from = at > 40 ? at - 40 : 0;
      EXPECT_TRUE(actual == expected) << relative << " from byte " << at << "\n  actual:   ..."
                                      << actual.substr(from, 300) << "\n  expected: ..." << expected.substr(from, 300);
    };
    expectSame("Parlivo.XML");
    for (const char* language : {"Chinese", "French"}) {
      for (std::string_view file : editor::ResourceFiles) {
        expectSame(std::string(language) + "/" + std::string(file) + ".XML");
      }
    }
  }

};

class LanguageBoxE2E : public TypedInputE2E, public ::testing::WithParamInterface<TypedName> {};

TEST_P(LanguageBoxE2E, ANameIsImportedOnlyOnceAccepted) {
  const TypedName& c = GetParam();
  Start();
  x_->Click(window_, kTranslatedBoxX, kHeadY);
  x_->Key("ctrl+a");
  x_->Type("French");
  // Typing reads nothing: no missing-file box for the "Farsi" that "F" completes to.
  EXPECT_TRUE(x_->WaitForWindow(kBoxTitle, milliseconds(2000)).empty()) << "typing imported a language";
  x_->Key(c.keys);
  x_->Click(window_, kSaveX, kHeadY);
  EXPECT_TRUE(x_->WaitForWindow(kBoxTitle, milliseconds(1000)).empty()) << "a message box showed";
  Close();

  editor::TResourceTable table;
  const std::string reference = StartReference(table);
  if (std::string(c.imported) != "Chinese") {
    editor::ImportReport report;
    editor::ImportLanguage(table, reference, c.imported, "Translated", editor::ImportOptions{true}, report);
  }
  editor::ExportLanguage(table, reference, c.imported, c.codePage, false);
  ExpectAsTheReference(table);
  EXPECT_EQ(ReadAll(root_ / "program/Parlivo.INI"),
            "Original=English\r\nTranslated=" + std::string(c.imported) + "\r\n");
  for (const char* never : {"Farsi", "F"}) EXPECT_FALSE(fs::exists(root_ / "program" / never)) << never;
}

INSTANTIATE_TEST_SUITE_P(Keys, LanguageBoxE2E,
                         ::testing::Values(TypedName{"EnterImports", "Return", "French", "1252"},
                                           TypedName{"EscapeImportsNothing", "Escape", "Chinese", "936"}),
                         [](const ::testing::TestParamInfo<TypedName>& info) { return std::string(info.param.name); });

// A natural German translation of 294 bytes, its last 44 characters ASCII: typed with
// real keys into the first row's Translated cell, refused at Enter by a real message
// box, shortened by 44 Backspaces and then taken. It is spelt in ASCII (ue, oe, ss):
// xdotool, remapping a key for each character beyond ASCII, loses some on a loaded
// machine (the window tests count multi-byte characters).
TEST_F(TypedInputE2E, ATextPastItsFieldIsRefusedAndKeptUntilItFits) {
  const std::string german =
      "Die Anpassungen an den Einstellungen werden erst wirksam, wenn Sie das Programm schliessen und erneut "
      "starten; bis dahin gelten weiterhin die bisherigen Werte, auch fuer alle Fenster, die bereits geoeffnet "
      "sind, und fuer alle Vorlagen, die Sie noch vor dem Neustart des Programmes laden werden.";
  ASSERT_EQ(german.size(), 294u);
  Start();
  x_->Click(window_, kTranslatedX, kFirstRowY);
  x_->Key("ctrl+Home");  // the start-up import left the grid at its last row
  x_->Click(window_, kTranslatedX, kFirstRowY);
  x_->Key("F2 ctrl+a");
  x_->Type(german);
  x_->Key("Return");
  const std::string box = x_->WaitForWindow(kBoxTitle);
  ASSERT_FALSE(box.empty()) << "no refusal showed";
  ASSERT_TRUE(x_->WaitForActive(box));
  x_->Key("Return");
  ASSERT_TRUE(x_->WaitForNoWindow(kBoxTitle));
  ASSERT_TRUE(x_->WaitForActive(window_));
  std::string backspaces = "End";
  for (int i = 0; i < 44; ++i) backspaces += " BackSpace";
  x_->Key(backspaces);  // the editor still holds the whole text, and the focus
  x_->Key("Return");
  x_->Click(window_, kSaveX, kHeadY);
  Close();

  editor::TResourceTable table;
  const std::string reference = StartReference(table);
  table.MoveToFirst();
  table.BeginEdit();
  table.SetFieldText("Translated", german.substr(0, 250));
  table.PostRow();
  editor::ExportLanguage(table, reference, "Chinese", "936", false);
  ExpectAsTheReference(table);
}

}  // namespace
