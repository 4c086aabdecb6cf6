// The translation memory in the real window, keys given where the focus is: the
// suggestions beside the text pane follow the current row and never offer the row
// itself; Ctrl+1 .. Ctrl+5 from the grid and from the pane put a suggestion into
// the cell as the pending edit (Esc, posting and undo as for typing); an adapted
// suggestion is posted adapted; posted edits change what is offered; "&0.预翻译"
// fills the untranslated rows as one step to undo, and its fuzzy variant leaves
// its fills stale; an Original translated two ways says so in the pane; another
// language is offered from its own memory, built while the window goes on.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "editor/plain_text/plain_text.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/pretranslate_ui.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/source_review_ui.h"
#include "editor/ui/suggestion_list.h"
#include "editor/ui/suggestions_wiring.h"
#include "editor/ui/text_pane.h"
#include "editor/ui/text_pane_wiring.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::Click;
using testing_support::Focus;
using testing_support::Key;
using testing_support::ProgramFolder;
using testing_support::Type;

constexpr int kTranslated = 3;
constexpr const char* kTmxTranslation = "Exportar a RTF (TM)";

class SuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Spanish samples stand in for the default target language; "&Help" and
    // one "Yes" are left untranslated, one "Top" is translated otherwise, and the
    // workspace memory knows "Export to RTF".
    std::filesystem::copy(testing_support::SamplesDir() / "Spanish", folder_.Dir() / "Chinese");
    std::filesystem::copy(testing_support::SamplesDir() / "Spanish", folder_.Dir() / "German");
    Blank("German/vltrcExports.XML", "Text=\"Exportar a CSV\"", "Text=\"Nach CSV exportieren\"");
    Blank("Chinese/vltrcDesgn.XML", "Name=\"dsgMenuHelp\" Text=\"A&amp;yuda\"", "Name=\"dsgMenuHelp\" Text=\"\"");
    Blank("Chinese/vltrcInsp.XML", "Name=\"insBoolYes\" Text=\"S\u00ED\"", "Name=\"insBoolYes\" Text=\"\"");
    Blank("Chinese/vltrcInsp.XML", "Name=\"insVAlignTop\" Text=\"Arriba\"", "Name=\"insVAlignTop\" Text=\"Superior\"");
    folder_.Write("Parlivo.TM", std::string("Parlivo translation memory 1\nen\tzh-CN\tglossary.tmx\tExport to RTF\t") +
                                    kTmxTranslation + "\n");
    testing_support::ApplicationBoxes().shown.clear();
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ClickCell(0, kTranslated);
    // As a user waits for the list: the memory is built on a worker once the window is up.
    ASSERT_TRUE(QTest::qWaitFor([this] {
      return !Suggestions().RefreshPending() &&
             !Suggestions().List().toPlainText().contains(QStringLiteral("being built"));
    }));
  }
  void Blank(const std::string& file, const std::string& from, const std::string& to) {
    std::string bytes = folder_.Read(file);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    folder_.Write(file, bytes.replace(at, from.size(), to));
  }

  TResourceTable& Table() { return form_->Table(); }
  SuggestionsWiring& Suggestions() { return form_->Suggestions(); }
  // What the list shows once the window was idle long enough to bring it up to date.
  std::string ListText() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Suggestions().RefreshPending(); }));
    return Suggestions().List().toPlainText().toStdString();
  }
  PaneEditor* Editor() { return form_->Pane().Pane().Translated; }
  int Row(const std::string& id) { return testing_support::GridRowOf(form_->DBGrid, id); }
  std::string Cell(const std::string& id) { return testing_support::GridTranslated(form_->DBGrid, id); }
  void ClickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    testing_support::ClickCell(form_->DBGrid, row, column, button);
  }
  void GoTo(const std::string& id) { ClickCell(Row(id), kTranslated); }
  void MenuItem(int key) { testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, key); }
  // "&0.预翻译", then its item; the fuzzy one answers the dialog with `percent`.
  void Pretranslate(std::optional<int> percent) {
    if (percent) {
      testing_support::WhenDialogOpens([this, percent](QWidget* dialog) {
        auto* spin = dialog->findChild<QSpinBox*>();
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->value(), 75);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QString::number(*percent));
        Key(Qt::Key_Return);
      });
    }
    MenuItem(Qt::Key_0);
    ASSERT_TRUE(form_->Pretranslation().mnPretranslate->isVisible()) << "the submenu did not open";
    Key(percent ? Qt::Key_2 : Qt::Key_1);
    if (percent) testing_support::ActivationBackTo(form_.get());
  }
  bool OffersFrom(const std::vector<memory::Suggestion>& suggestions, const std::string& id) {
    for (const memory::Suggestion& suggestion : suggestions) {
      for (const memory::Origin& origin : suggestion.origins) {
        if (origin.resId == id) return true;
      }
    }
    return false;
  }

  ProgramFolder folder_{{"English"}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(SuggestionsTest, TheSuggestionsFollowTheCurrentRowAndNeverOfferTheRowItself) {
  GoTo("expRtfTitle");
  const std::vector<memory::Suggestion>& rtf = Suggestions().Current();
  ASSERT_GE(rtf.size(), 3u);
  EXPECT_EQ(rtf[0].translation, kTmxTranslation);
  EXPECT_EQ(rtf[0].kind, memory::MatchKind::Exact);
  EXPECT_NE(ListText().find("Ctrl+1 100 % exact"), std::string::npos) << ListText();
  EXPECT_NE(ListText().find("(glossary.tmx)"), std::string::npos) << ListText();
  EXPECT_NE(ListText().find("Ctrl+2 66 %"), std::string::npos) << ListText();
  EXPECT_NE(ListText().find("Export to CSV"), std::string::npos) << ListText();
  EXPECT_NE(ListText().find("(vltrcExports/expCsvTitle)"), std::string::npos) << ListText();
  // The differing word is highlighted in the memory's original.
  EXPECT_NE(Suggestions().List().toHtml().indexOf(QStringLiteral("background-color:#ffd966")), -1);

  GoTo("expCsvTitle");
  EXPECT_FALSE(OffersFrom(Suggestions().Current(), "expCsvTitle"));
  EXPECT_TRUE(OffersFrom(Suggestions().Current(), "expHtmlTitle"));
  EXPECT_EQ(ListText().find("expCsvTitle"), std::string::npos) << ListText();

  GoTo("dsgMenuHelp");  // "&Help", from "Help" -> "Ayuda"
  ASSERT_FALSE(Suggestions().Current().empty());
  EXPECT_TRUE(Suggestions().Current()[0].Adapted());
  EXPECT_EQ(Suggestions().Current()[0].translation, "&amp;Ayuda");
  EXPECT_NE(ListText().find("Ctrl+1 99 % adapted"), std::string::npos) << ListText();
  EXPECT_NE(ListText().find("&Ayuda"), std::string::npos) << ListText();

  // "&9." hides the list and shows it again, on the current row (the menu's own row).
  MenuItem(Qt::Key_9);
  EXPECT_FALSE(Suggestions().List().isVisible());
  MenuItem(Qt::Key_9);
  EXPECT_TRUE(Suggestions().List().isVisible());
  GoTo("expRtfTitle");
  EXPECT_NE(ListText().find(kTmxTranslation), std::string::npos) << ListText();
}

TEST_F(SuggestionsTest, WhetherTheListIsShownIsKeptBetweenRuns) {
  MenuItem(Qt::Key_9);
  EXPECT_FALSE(Suggestions().Shown());
  form_->ShutDown();
  EXPECT_NE(folder_.Read("Parlivo.LAYOUT").find("suggestions-shown=0\n"), std::string::npos);
  form_.reset();
  form_ = folder_.Start(boxes_);
  EXPECT_FALSE(Suggestions().Shown());
  EXPECT_TRUE(Suggestions().List().isHidden());
  EXPECT_FALSE(Suggestions().miShowSuggestions->isChecked());
}

TEST_F(SuggestionsTest, CtrlNumberPutsTheSuggestionIntoTheCellAsThePendingEdit) {
  const struct {
    const char* where;
    bool inPane;
    int number;
  } cases[] = {{"grid, 1", false, 1}, {"grid, 3", false, 3}, {"pane, 1", true, 1}, {"pane, 2", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    GoTo("expXlsxTitle");
    ASSERT_GE(Suggestions().Current().size(), static_cast<std::size_t>(c.number));
    const std::string expected = Suggestions().Current()[static_cast<std::size_t>(c.number - 1)].translation;
    QWidget* focus = form_->DBGrid;
    if (c.inPane) {
      Click(Editor()->viewport());
      focus = Editor();
    }
    ASSERT_EQ(Focus(), focus);
    Key(Qt::Key_0 + c.number, Qt::ControlModifier);
    EXPECT_EQ(Focus(), focus);
    EXPECT_EQ(Table().State(), RowState::Edit);
    EXPECT_EQ(Cell("expXlsxTitle"), expected);
    EXPECT_EQ(Editor()->PlainUtf8(), plain_text::ToPlain(expected).text);
    Key(Qt::Key_Escape);  // dropped as typing is
    EXPECT_EQ(Table().State(), RowState::Browse);
    EXPECT_EQ(Cell("expXlsxTitle"), "");
  }

  // Typing in the cell is replaced; posting and undo as for typed text.
  GoTo("expXlsxTitle");
  Type("tecleado");
  const std::string first = Suggestions().Current()[0].translation;
  Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(Cell("expXlsxTitle"), first);
  Key(Qt::Key_Down);
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(Cell("expXlsxTitle"), first);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cell("expXlsxTitle"), "");

  // A number without a suggestion says so and changes nothing.
  GoTo("dsgMenuHelp");
  Key(Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_NE(form_->StatusNote->text().toStdString().find("No suggestion 5"), std::string::npos);
}

TEST_F(SuggestionsTest, AnAdaptedSuggestionIsPostedAdaptedAndPostedEditsChangeWhatIsOffered) {
  GoTo("dsgMenuHelp");
  Key(Qt::Key_1, Qt::ControlModifier);
  Key(Qt::Key_Down);
  EXPECT_EQ(Cell("dsgMenuHelp"), "&amp;Ayuda");

  // A row translated anew offers its new pair, no more its old one.
  auto offered = [this](const std::string& translation) {
    memory::SuggestionQuery query;
    query.original = "Export to RTF";
    for (const memory::Suggestion& suggestion : Suggestions().Memory().Suggestions(query)) {
      if (suggestion.translation == translation) return true;
    }
    return false;
  };
  for (const char* translation : {"Exportar en RTF", "Exportar como RTF"}) {
    GoTo("expRtfTitle");
    Type(translation);
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    EXPECT_TRUE(offered(translation)) << translation;
    EXPECT_TRUE(offered(kTmxTranslation));
  }
  EXPECT_FALSE(offered("Exportar en RTF"));
}

TEST_F(SuggestionsTest, PretranslateFillsExactAndAdaptedMatchesAsOneStepToUndo) {
  Pretranslate(std::nullopt);
  EXPECT_EQ(Cell("dsgMenuHelp"), "&amp;Ayuda");  // adapted
  EXPECT_EQ(Cell("insBoolYes"), "S\u00ED");       // the same original elsewhere
  EXPECT_EQ(Cell("expRtfTitle"), kTmxTranslation);  // the workspace memory's
  EXPECT_EQ(Cell("expXlsxTitle"), "");              // only alike: left
  EXPECT_NE(form_->StatusNote->text().toStdString().find("2 exact, 1 adapted"), std::string::npos)
      << form_->StatusNote->text().toStdString();
  for (const char* id : {"dsgMenuHelp", "insBoolYes", "expRtfTitle"}) {
    EXPECT_FALSE(form_->Sources()->IsStale(static_cast<std::size_t>(Row(id)))) << id;
  }

  ClickCell(0, kTranslated);
  Key(Qt::Key_Z, Qt::ControlModifier);
  for (const char* id : {"dsgMenuHelp", "insBoolYes", "expRtfTitle"}) EXPECT_EQ(Cell(id), "") << id;
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Cell("dsgMenuHelp"), "&amp;Ayuda");
  EXPECT_EQ(Cell("expRtfTitle"), kTmxTranslation);
}

TEST_F(SuggestionsTest, FuzzyPretranslateAsksTheThresholdAndItsFillsReadStale) {
  Pretranslate(60);
  const std::string xlsx = Cell("expXlsxTitle");
  EXPECT_EQ(xlsx.rfind("Exportar a ", 0), 0u) << xlsx;  // from "Export to CSV" and its kind, 66 %
  EXPECT_TRUE(form_->Sources()->IsStale(static_cast<std::size_t>(Row("expXlsxTitle"))));
  EXPECT_FALSE(form_->Sources()->IsStale(static_cast<std::size_t>(Row("dsgMenuHelp"))));
  EXPECT_NE(form_->StatusNote->text().toStdString().find("fuzzy to review"), std::string::npos);

  ClickCell(0, kTranslated);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cell("expXlsxTitle"), "");
  EXPECT_FALSE(form_->Sources()->IsStale(static_cast<std::size_t>(Row("expXlsxTitle"))));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Cell("expXlsxTitle"), xlsx);
  EXPECT_TRUE(form_->Sources()->IsStale(static_cast<std::size_t>(Row("expXlsxTitle"))));

  // At the default 75 % nothing as far off is taken.
  Key(Qt::Key_Z, Qt::ControlModifier);
  Pretranslate(75);
  EXPECT_EQ(Cell("expXlsxTitle"), "");
}

TEST_F(SuggestionsTest, AnOriginalTranslatedTwoWaysSaysSoInThePaneAndTheSuggestions) {
  GoTo("insPropTop");
  const std::string findings = form_->Pane().Pane().Findings->text().toStdString();
  EXPECT_NE(findings.find("inconsistent"), std::string::npos) << findings;
  EXPECT_NE(findings.find("Superior"), std::string::npos) << findings;
  EXPECT_NE(ListText().find("Superior"), std::string::npos) << ListText();
  Key(Qt::Key_1, Qt::ControlModifier);  // the other translation taken: consistent once posted
  Key(Qt::Key_Down);
  Key(Qt::Key_Up);
  EXPECT_EQ(Cell("insPropTop"), "Superior");
  EXPECT_EQ(form_->Pane().Pane().Findings->text().toStdString().find("inconsistent"), std::string::npos)
      << form_->Pane().Pane().Findings->text().toStdString();
}

TEST_F(SuggestionsTest, AnotherLanguageIsOfferedFromItsOwnMemory) {
  GoTo("expRtfTitle");
  EXPECT_NE(ListText().find("Exportar a CSV"), std::string::npos) << ListText();
  testing_support::PickEntry(form_->cmbTranslated, QStringLiteral("German"));
  GoTo("expRtfTitle");
  // Built on a worker: the list says so until it is done, then shows German's pairs
  // alone (the workspace memory's pair is Chinese).
  EXPECT_TRUE(QTest::qWaitFor([this] { return ListText().find("Nach CSV exportieren") != std::string::npos; }))
      << ListText();
  EXPECT_EQ(ListText().find("Exportar a CSV"), std::string::npos) << ListText();
  EXPECT_EQ(ListText().find(kTmxTranslation), std::string::npos) << ListText();
  ASSERT_FALSE(Suggestions().Current().empty());
  const std::string first = Suggestions().Current()[0].translation;
  ClickCell(Row("expRtfTitle"), kTranslated);
  ASSERT_EQ(Focus(), form_->DBGrid);
  Key(Qt::Key_1, Qt::ControlModifier);
  Key(Qt::Key_Down);
  EXPECT_EQ(Cell("expRtfTitle"), first);
  // The post is offered at once to the row it now matches exactly elsewhere.
  GoTo("expCsvTitle");
  EXPECT_NE(ListText().find("(vltrcExports/expRtfTitle)"), std::string::npos) << ListText();
}

}  // namespace
}  // namespace editor
