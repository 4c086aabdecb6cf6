// The text pane under the grid in the real window, keys given where the focus is:
// the row as plain text, the pane and the cell as two views of one edit, what is
// stored, Ctrl+Return (done and next), Ctrl+S, Esc, undo, a text too long for its
// field, hiding the pane, and spelling.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "editor/plain_text/plain_text.h"
#include "editor/table/stored_text.h"

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/pretranslate_ui.h"
#include "editor/ui/review_ui.h"
#include "editor/ui/suggestions_wiring.h"
#include "editor/ui/text_pane.h"
#include "editor/ui/text_pane_wiring.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::ApplicationBoxes;
using testing_support::Click;
using testing_support::Focus;
using testing_support::Key;
using testing_support::ProgramFolder;
using testing_support::Type;

constexpr int kResId = 1, kTranslated = 3;

// "é" as a keyboard gives it, to the widget with the focus.
void TypeEAcute() {
  QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key_Eacute, QString::fromUtf8("\u00E9"), Qt::NoModifier);
  QCoreApplication::processEvents();
}
// clsBand's translation, rewritten to hold what the pane decodes.
constexpr const char* kBandStored = "A &amp; B&#13;&#10;&lt;c&gt; &quot;d&quot;";

class TextPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(testing_support::SamplesDir() / "Spanish", folder_.Dir() / "Chinese");
    std::string classes = folder_.Read("Chinese/vltrcClass.XML");
    const std::string band = "Text=\"Banda\"";
    classes.replace(classes.find(band), band.size(), std::string("Text=\"") + kBandStored + "\"");
    folder_.Write("Chinese/vltrcClass.XML", classes);
    ApplicationBoxes().shown.clear();
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ClickCell(0, kTranslated);
  }

  TResourceTable& Table() { return form_->Table(); }
  TextPane& Pane() { return form_->Pane().Pane(); }
  PaneEditor* Editor() { return Pane().Translated; }
  std::string PaneText() { return Editor()->PlainUtf8(); }
  std::string CurrentId() { return Table().FieldText("ResID"); }
  int Row(const std::string& id) {
    QAbstractItemModel* model = form_->DBGrid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, kResId).data().toString().toStdString() == id) return row;
    }
    ADD_FAILURE() << "no row " << id;
    return 0;
  }
  // What the Translated cell shows: the pending edit of the current row, else the posted text.
  std::string Cell(const std::string& id) {
    return form_->DBGrid->model()->index(Row(id), kTranslated).data().toString().toStdString();
  }
  void ClickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    testing_support::ClickCell(form_->DBGrid, row, column, button);
  }
  void GoTo(const std::string& id) { ClickCell(Row(id), kTranslated); }
  void ClickPane() { Click(Editor()->viewport()); }
  std::string SavedClasses() { return folder_.Read("Chinese/vltrcClass.XML"); }

  ProgramFolder folder_{{"English"}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(TextPaneTest, ThePaneShowsTheRowAsPlainTextAndStoresWhatIsTypedEncoded) {
  GoTo("clsBand");
  EXPECT_EQ(PaneText(), "A & B\n<c> \"d\"");
  EXPECT_EQ(Pane().Original->toPlainText().toStdString(), "Band");
  EXPECT_TRUE(Pane().Original->isReadOnly());
  EXPECT_EQ(Pane().Width->text().toStdString(), "42 / 250 bytes");

  ClickPane();
  ASSERT_EQ(Focus(), Editor());
  Key(Qt::Key_End, Qt::ControlModifier);
  Type(" & x");
  Key(Qt::Key_Return);  // a line break, not a post
  Type("y");
  const std::string stored = std::string(kBandStored) + " &amp; x&#13;&#10;y";
  EXPECT_EQ(Table().State(), RowState::Edit);
  EXPECT_EQ(Cell("clsBand"), stored);  // the cell shows the edit as it is typed
  EXPECT_EQ(Pane().Width->text().toStdString(), std::to_string(stored.size()) + " / 250 bytes");

  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_NE(SavedClasses().find("Name=\"clsBand\" Text=\"" + stored + "\""), std::string::npos) << SavedClasses();
}

TEST_F(TextPaneTest, TheCellAndThePaneFollowEachOther) {
  GoTo("clsBandChild");
  Type("Hola & adi");  // typed into the cell: the raw "&" is the cell's own form
  TypeEAcute();
  Type("s");
  EXPECT_EQ(PaneText(), "Hola & adi\u00E9s");
  Key(Qt::Key_Return);
  EXPECT_EQ(Cell("clsBandChild"), "Hola & adi\u00E9s");
  EXPECT_EQ(PaneText(), "Hola & adi\u00E9s");

  ClickPane();
  Key(Qt::Key_End);
  Type("!");  // the pane's first write stores the loose "&" as a reference
  EXPECT_EQ(Cell("clsBandChild"), "Hola &amp; adi\u00E9s!");
  // Esc in the pane drops the row's pending edit, the cell's typing with it.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(Cell("clsBandChild"), "Banda hija");
  EXPECT_EQ(PaneText(), "Banda hija");
  EXPECT_EQ(Focus(), Editor());

  // Esc in the cell reverts its typing, and the pane follows.
  GoTo("clsBandChild");
  Type("Otra");
  EXPECT_EQ(PaneText(), "Otra");
  Key(Qt::Key_Escape);
  EXPECT_EQ(PaneText(), "Banda hija");
}

TEST_F(TextPaneTest, ThePaneTakesTheFocusByAClickTabAndF6) {
  auto inGrid = [this] { return Focus() == form_->DBGrid || form_->DBGrid->isAncestorOf(Focus()); };
  ClickPane();
  EXPECT_EQ(Focus(), Editor());
  Key(Qt::Key_Tab, Qt::ShiftModifier);  // back to the grid's filter cells, before the pane in the Tab order
  EXPECT_TRUE(inGrid());
  ClickCell(0, kTranslated);
  Key(Qt::Key_Tab);  // from cell to cell in the grid
  EXPECT_EQ(Focus(), form_->DBGrid);
  Key(Qt::Key_Tab, Qt::ControlModifier);  // out of it, to the pane
  EXPECT_EQ(Focus(), Editor());
  Key(Qt::Key_Tab);  // on to the head bar, and round to the pane from its start
  EXPECT_EQ(Focus(), form_->cmbOriginal);
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focus(), Editor());
  Key(Qt::Key_F6);
  EXPECT_EQ(Focus(), form_->DBGrid);
  Key(Qt::Key_F6);
  EXPECT_EQ(Focus(), Editor());
  Type("z");
  EXPECT_EQ(PaneText().back(), 'z');
  EXPECT_EQ(Table().State(), RowState::Edit);
}

TEST_F(TextPaneTest, CtrlReturnPostsAndGoesToTheNextRowThatNeedsWork) {
  const struct {
    const char* where;
    bool inPane;
    bool cellEditorOpen;
  } cases[] = {{"in the pane", true, false}, {"in the grid, the cell being typed", false, true},
               {"in the grid, the edit pending", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    GoTo("clsBandChild");
    std::vector<std::pair<std::string, RowState>> before;
    form_->Pane().SetBeforeNext([&] { before.emplace_back(CurrentId(), Table().State()); });
    const std::size_t expected = *form_->Review().Review().NextToReview(true, checks::ReviewStop::AnyFinding);
    const std::string typed = std::string("Listo ") + c.where;
    if (c.inPane) {
      ClickPane();
      Key(Qt::Key_A, Qt::ControlModifier);
      Type(QString::fromStdString(typed));
    } else {
      Type(QString::fromStdString(typed));
      if (!c.cellEditorOpen) Key(Qt::Key_Return);
    }
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Table().State(), RowState::Browse);
    EXPECT_EQ(Cell("clsBandChild"), typed);
    EXPECT_EQ(Table().CurrentPosition(), expected);
    EXPECT_EQ(before, (std::vector<std::pair<std::string, RowState>>{{"clsBandChild", RowState::Browse}}));
    EXPECT_EQ(Focus(), c.inPane ? static_cast<QWidget*>(Editor()) : form_->DBGrid);
    EXPECT_EQ(PaneText(), Table().FieldText("Translated"));
    // Undone as one step, however many keys made it.
    ClickCell(Row(CurrentId()), kTranslated);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CurrentId(), "clsBandChild");
    EXPECT_EQ(Cell("clsBandChild"), "Banda hija");
    EXPECT_EQ(PaneText(), "Banda hija");
    form_->Pane().SetBeforeNext(nullptr);
  }
}

TEST_F(TextPaneTest, CtrlSSavesFromThePaneTheGridAndAnOpenCell) {
  const struct {
    const char* where;
    const char* id;
    bool inPane;
    bool cellEditorOpen;
  } cases[] = {{"pane", "clsAuthorName", true, false},
               {"open cell", "clsBandChild", false, true},
               {"grid", "clsBand", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    GoTo(c.id);
    const std::string typed = std::string("Saved from the ") + c.where;
    if (c.inPane) {
      ClickPane();
      Key(Qt::Key_A, Qt::ControlModifier);
    }
    Type(QString::fromStdString(typed));
    if (!c.inPane && !c.cellEditorOpen) Key(Qt::Key_Return);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Table().State(), RowState::Browse);
    EXPECT_NE(SavedClasses().find(std::string("Name=\"") + c.id + "\" Text=\"" + typed + "\""), std::string::npos);
  }
}

TEST_F(TextPaneTest, UndoInThePaneTakesBackItsTypingAndInTheGridThePostedEdit) {
  GoTo("clsBandChild");
  ClickPane();
  Key(Qt::Key_End);
  Type("s");
  Type("!");
  Key(Qt::Key_Z, Qt::ControlModifier);  // the pane's own typing, as a cell editor's
  EXPECT_EQ(Focus(), Editor());
  EXPECT_EQ(Cell("clsBandChild"), PaneText());
  EXPECT_NE(PaneText(), "Banda hija!");
  EXPECT_EQ(PaneText().rfind("Banda hija", 0), 0u);
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("Hija");
  GoTo("clsBand");  // leaving the row posts
  EXPECT_EQ(Cell("clsBandChild"), "Hija");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(CurrentId(), "clsBandChild");
  EXPECT_EQ(PaneText(), "Banda hija");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(PaneText(), "Hija");
  EXPECT_TRUE(ApplicationBoxes().shown.empty());
}

TEST_F(TextPaneTest, ATextTooLongIsRefusedWithHowMuchAndKeptInThePane) {
  GoTo("clsBandChild");
  ClickPane();
  Key(Qt::Key_A, Qt::ControlModifier);
  Type(QString(248, QLatin1Char('x')));
  TypeEAcute();
  TypeEAcute();  // 252 bytes
  EXPECT_EQ(Pane().Width->text().toStdString(), "252 / 250 bytes: 2 too many");
  EXPECT_EQ(Cell("clsBandChild"), std::string(248, 'x') + "\u00E9");  // the part that fits

  const std::string refusal =
      "The text takes 252 bytes, 2 more than the field's 250.";  // as the cell says it
  auto refusedBy = [&](const char* what, auto act) {
    SCOPED_TRACE(what);
    ApplicationBoxes().shown.clear();
    act();
    ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);
    EXPECT_EQ(ApplicationBoxes().shown[0].text, refusal);
    EXPECT_EQ(CurrentId(), "clsBandChild");
    EXPECT_EQ(Table().State(), RowState::Edit);
    EXPECT_EQ(PaneText().size(), 252u);
    EXPECT_EQ(Focus(), Editor());
  };
  refusedBy("a click on another row", [&] { ClickCell(Row("clsBand"), kTranslated); });
  refusedBy("Ctrl+Return", [&] { Key(Qt::Key_Return, Qt::ControlModifier); });
  refusedBy("Ctrl+S", [&] { Key(Qt::Key_S, Qt::ControlModifier); });
  refusedBy("hiding the pane", [&] { Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); });

  Key(Qt::Key_Backspace);
  EXPECT_EQ(Pane().Width->text().toStdString(), "250 / 250 bytes");
  GoTo("clsBand");
  EXPECT_EQ(Cell("clsBandChild"), std::string(248, 'x') + "\u00E9");
}

TEST_F(TextPaneTest, AShutDownWithATextTooLongSavesThePartThatFits) {
  GoTo("clsBandChild");
  ClickPane();
  Key(Qt::Key_A, Qt::ControlModifier);
  Type(QString(260, QLatin1Char('y')));
  form_->ShutDown();  // as the run does once the window has closed
  EXPECT_TRUE(ApplicationBoxes().shown.empty());
  TResourceTable saved;
  saved.OpenFromFile(folder_.TablePath());
  ASSERT_TRUE(saved.FindRow("vltrcClass", "clsBandChild"));
  EXPECT_EQ(saved.FieldText("Translated"), std::string(250, 'y'));
}

TEST_F(TextPaneTest, ThePaneHidesAndShowsByKeyAndMenu) {
  Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(form_->Pane().Shown());
  EXPECT_FALSE(Pane().isVisible());
  testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_8);
  EXPECT_TRUE(form_->Pane().Shown());
  // After the window's items, followed only by the memory's "&9." and "&0.".
  const QList<QAction*> items = form_->pmContext->actions();
  ASSERT_GE(items.size(), 3);
  EXPECT_EQ(items.mid(items.size() - 3), (QList<QAction*>{form_->Pane().miShowPane, form_->Suggestions().miShowSuggestions,
                                                          form_->Pretranslation().mnPretranslate->menuAction()}));
  ClickPane();
  Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);  // the focus goes back to the grid
  EXPECT_FALSE(Pane().isVisible());
  EXPECT_EQ(Focus(), form_->DBGrid);
  Key(Qt::Key_F6);  // shows it again to go there
  EXPECT_TRUE(Pane().isVisible());
  EXPECT_EQ(Focus(), Editor());
}

TEST_F(TextPaneTest, ALanguageWithoutADictionaryIsSaidInThePaneNotInTheStatusBar) {
  const std::string note = "No spelling dictionary for Chinese: its spelling is not checked";
  GoTo("clsBand");
  QCoreApplication::processEvents();
  EXPECT_NE(Pane().Findings->text().toStdString().find(note), std::string::npos) << Pane().Findings->text().toStdString();
  EXPECT_EQ(form_->StatusNote->text().toStdString().find("spelling"), std::string::npos);
  testing_support::PickEntry(form_->cmbTranslated, "English");  // a language with one
  GoTo("clsBand");
  QCoreApplication::processEvents();
  EXPECT_EQ(Pane().Findings->text().toStdString().find("No spelling dictionary"), std::string::npos);
  // Another language without one is said for it.
  std::filesystem::copy(testing_support::SamplesDir() / "Spanish", folder_.Dir() / "Klingon");
  form_->cmbTranslated->addItem(QStringLiteral("Klingon"));
  testing_support::PickEntry(form_->cmbTranslated, "Klingon");
  GoTo("clsBand");
  QCoreApplication::processEvents();
  EXPECT_NE(Pane().Findings->text().toStdString().find("No spelling dictionary for Klingon: its spelling is not checked"),
            std::string::npos);
}

// Seeded random keys and clicks in the grid and the pane. The oracle needs no model:
// whenever no cell editor is open, the pane shows the plain form of what the cell
// holds, and nothing is ever refused or fails.
TEST_F(TextPaneTest, RandomActionsKeepTheCellAndThePaneOneEdit) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 40; ++step) {
      switch (pick(8)) {
        case 0: ClickCell(pick(6), kTranslated); break;
        case 1: ClickPane(); break;
        case 2: Type(QStringLiteral("a&<").mid(pick(3), 1)); break;
        case 3: Key(Qt::Key_Return); break;
        case 4: Key(Qt::Key_Escape); break;
        case 5: Key(Qt::Key_Return, Qt::ControlModifier); break;
        case 6: Key(Qt::Key_Backspace); break;
        case 7:
          ClickCell(pick(6), kTranslated);
          Key(pick(2) ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
          break;
      }
      if (form_->DBGrid->viewport()->isAncestorOf(QApplication::focusWidget())) continue;  // a cell editor is open
      const std::string cell = Table().FieldText("Translated");
      ASSERT_EQ(PaneText(), plain_text::ToPlain(TextToStored(cell)).text) << "after step " << step;
    }
  }
  EXPECT_TRUE(ApplicationBoxes().shown.empty()) << ApplicationBoxes().shown.front().text;
}

// Spanish in a folder of its name, which has Debian's es_ES dictionary.
class TextPaneSpellingTest : public TextPaneTest {
 protected:
  void SetUp() override {
    std::filesystem::copy(testing_support::SamplesDir() / "Spanish", folder_.Dir() / "Spanish");
    TextPaneTest::SetUp();
    testing_support::PickEntry(form_->cmbTranslated, "Spanish");
    ASSERT_EQ(form_->cmbTranslated->currentText().toStdString(), "Spanish");
  }
  // Whether the word at [begin, end) of the pane's first line is underlined.
  bool Underlined(int begin, int end) {
    for (const QTextLayout::FormatRange& range : Editor()->document()->firstBlock().layout()->formats()) {
      if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline && range.start <= begin &&
          range.start + range.length >= end) {
        return true;
      }
    }
    return false;
  }
  // Right-clicks the pane's text at character `at` and picks the menu's action named `name`.
  void PickFromMenu(int at, const QString& name) {
    QTextCursor cursor(Editor()->document());
    cursor.setPosition(at);
    const QPoint point = Editor()->cursorRect(cursor).center() + QPoint(2, 0);
    Click(Editor()->viewport(), Qt::RightButton, point);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->objectName() == name || action->text() == name) chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << name.toStdString();
    menu->setActiveAction(chosen);
    Key(Qt::Key_Return);
  }
};

TEST_F(TextPaneSpellingTest, UnknownWordsAreUnderlinedListedAndCanBeAddedOrReplaced) {
  GoTo("clsSubreport");
  EXPECT_EQ(PaneText(), "Subinforme");
  EXPECT_TRUE(Underlined(0, 10));
  const std::string finding = "spelling: 'Subinforme' is not in the es_ES dictionary";
  const std::string findings = Pane().Findings->text().toStdString();
  EXPECT_NE(findings.find(finding), std::string::npos) << findings;

  PickFromMenu(3, "miAddToDictionary");
  EXPECT_FALSE(Underlined(0, 10));
  EXPECT_EQ(Pane().Findings->text().toStdString().find("spelling"), std::string::npos);
  std::ifstream words(folder_.Path("Spanish/words.txt"));
  std::string line;
  std::getline(words, line);
  EXPECT_EQ(line, "Subinforme");

  // A suggestion replaces the word as an edit, the accelerator mark kept.
  ClickPane();
  Key(Qt::Key_A, Qt::ControlModifier);
  Type("&Arhcivo");
  EXPECT_TRUE(Underlined(0, 8));
  PickFromMenu(3, "Archivo");
  EXPECT_EQ(PaneText(), "&Archivo");
  EXPECT_EQ(Cell("clsSubreport"), "&amp;Archivo");
}

// Back to a language chosen before: its word list counts as it stands then, whether
// it changed meanwhile on disk or not.
TEST_F(TextPaneSpellingTest, GoingBackToALanguageTakesItsWordListAsItStandsThen) {
  auto backToSpanish = [&](const std::optional<std::string>& words) {
    testing_support::PickEntry(form_->cmbTranslated, "Chinese");
    ASSERT_EQ(form_->cmbTranslated->currentText().toStdString(), "Chinese");
    if (words) std::ofstream(folder_.Path("Spanish/words.txt"), std::ios::binary) << *words;
    testing_support::PickEntry(form_->cmbTranslated, "Spanish");
    ASSERT_EQ(form_->cmbTranslated->currentText().toStdString(), "Spanish");
    GoTo("clsSubreport");
    ASSERT_EQ(PaneText(), "Subinforme");
  };
  const struct {
    const char* what;
    std::optional<std::string> words;  // written while Chinese is chosen; none: left as it is
    bool underlined;
  } steps[] = {
      {"no word list, as before", std::nullopt, true},
      {"the word added on disk", "Subinforme\n", false},
      {"the list as it was", std::nullopt, false},
      {"the word taken out on disk", "", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    backToSpanish(step.words);
    EXPECT_EQ(Underlined(0, 10), step.underlined);
    EXPECT_EQ(Pane().Findings->text().toStdString().find("spelling") != std::string::npos, step.underlined);
  }
}

}  // namespace
}  // namespace editor
