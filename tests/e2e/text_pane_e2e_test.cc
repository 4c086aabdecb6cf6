// The text pane of the real Parlivo on a virtual X screen with real X input: an
// edit typed in the pane as plain text (an "&", a line break) reaches the resource
// files through Ctrl+S in its stored form, byte for byte as the editor's logic
// writes the same edit, and the table file after the close holds it too.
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

constexpr int kResFileX = 58, kTranslatedX = 576, kFirstRowY = 85;

class TextPaneE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_pane_e2e", {"reference"})) return;
    text::SetCodePage("UTF-8");
    for (const char* language : {"English", "Chinese"}) {
      CopySample(language, Program());
      CopySample(language, root_ / "reference");
    }
  }

  fs::path Reference() const { return root_ / "reference"; }

};

TEST_F(TextPaneE2E, AnEditTypedInThePaneReachesTheFilesThroughCtrlS) {
  // The same edit made by the editor's logic on the reference folder: the bytes Save writes.
  editor::TResourceTable reference;
  reference.CreateEmpty();
  editor::ImportLanguage(reference, Reference().string() + "/", "English", "Original");
  editor::ImportLanguage(reference, Reference().string() + "/", "Chinese", "Translated");
  reference.MoveToFirst();
  reference.BeginEdit();
  reference.SetFieldText("Translated", "Autor &amp; co&#13;&#10;segunda");
  reference.PostRow();
  editor::ExportLanguage(reference, Reference().string() + "/", "Chinese", "936", false);

  Start();
  x_->Click(window_, kResFileX, kFirstRowY);
  x_->Key("ctrl+Home");
  x_->Click(window_, kTranslatedX, kFirstRowY);
  x_->Key("F6 ctrl+a");  // to the pane, its text selected
  x_->Type("Autor & co");
  x_->Key("Return");
  x_->Type("segunda");
  x_->Key("ctrl+s");
  for (std::string_view file : editor::ResourceFiles) {
    const std::string relative = "Chinese/" + std::string(file) + ".XML";
    const std::string expected = ReadAll(Reference() / relative);
    EXPECT_TRUE(XSession::PollUntil([&] { return ReadAll(Program() / relative) == expected; }, milliseconds(30000)))
        << relative << " is not as Save writes the edit:\n" << ReadAll(Program() / relative).substr(0, 400);
  }

  x_->Key("alt+F4");
  const std::optional<int> exit = parlivo_->Wait(milliseconds(90000));
  ASSERT_TRUE(exit.has_value()) << "Parlivo did not end after Alt+F4";
  EXPECT_EQ(*exit, 0);
  editor::TResourceTable saved;
  saved.OpenFromFile((Program() / "Parlivo.XML").string());
  saved.MoveToFirst();
  EXPECT_EQ(saved.FieldText("Translated"), "Autor &amp; co&#13;&#10;segunda");
}

}  // namespace
