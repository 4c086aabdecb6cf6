// What the user types where a name or a text is taken at its word: the language boxes
// (typing only completes; a name is imported once accepted, and only when it names a
// language), the Translated cell's byte count against its field, and the filter row,
// whose cells show a condition only while it applies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/filter_header.h"
#include "editor/ui/resource_grid.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

using testing_support::ApplicationBoxes;
using testing_support::Click;
using testing_support::ClickCell;
using testing_support::Key;
using testing_support::PickEntry;
using testing_support::ProgramFolder;
using testing_support::Type;

// Index of the Translated column in the grid's model, used both for clicks and for reading cells.
constexpr int kTranslated = 3;
// The row count of the whole sample table with no filter on it. Tests compare against it to show
// that an import lost no row, or that a filter really narrowed or was really lifted.
constexpr int kSampleStrings = 296;
// This and the French text below are what clsAuthorName holds in each language, so reading that
// one row tells which language the column was imported from.
constexpr const char* kChineseAuthor = "\xE4\xBD\x9C\xE8\x80\x85\xE5\xA7\x93\xE5\x90\x8D";
constexpr const char* kFrenchAuthor = "Nom de l'auteur";
// A natural German translation of 294 bytes; its last 44 characters are ASCII.
constexpr const char* kLongGerman =
    "Die \xC3\x84nderungen an den Einstellungen werden erst wirksam, wenn Sie das Programm schlie\xC3\x9F"
    "en und erneut starten; bis dahin gelten weiterhin die bisherigen Werte, auch f\xC3\xBCr alle Fenster, die "
    "bereits ge\xC3\xB6"
    "ffnet sind, und f\xC3\xBCr alle Vorlagen, die Sie noch vor dem Neustart des Programmes laden werden.";
// The figures follow from the text above: 294 bytes less the field's 250 leaves 44. Change the
// German text and this message, the counter checks and the number of Backspaces in the tests below
// must change with it.
constexpr const char* kLongRefusal = "The text takes 294 bytes, 44 more than the field's 250.";

// Runs the real window on a folder of its own. Tests act through clicks and keys, then look at the
// widgets, the table, the files and the recorded message boxes.
class TypedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded boxes outlive a single test, so boxes left by an earlier one would spoil the
    // counts checked here.
    ApplicationBoxes().shown.clear();
    form_ = folder_.Start(boxes_);
    form_->show();
    // Keys go to the widget with the focus, which the window has only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  TResourceTable& Table() { return form_->Table(); }
  // Reads by moving the table's current row to the one asked for, so a test that cares about the
  // current row must check it before calling this. A row not found is reported, but the read still
  // goes on.
  std::string TranslatedOf(const char* file, const char* id) {
    EXPECT_TRUE(Table().FindRow(file, id)) << id;
    return Table().FieldText("Translated");
  }
  std::string Note() { return form_->StatusNote->text().toStdString(); }
  std::string Shown(QComboBox* combo) { return combo->currentText().toStdString(); }
  // Clicks into the box and types over its text (an empty text deletes it); a text
  // with a control character comes by the clipboard, as nobody can type one there.
  void TypeInto(QComboBox* combo, const std::string& text) {
    Click(combo->lineEdit());
    // Selects the old text so that the first key or the paste replaces it instead of adding to it.
    Key(Qt::Key_A, Qt::ControlModifier);
    const QString typed = QString::fromUtf8(text);
    // Typing an empty text would send no key and leave the selected text standing, so it is
    // deleted by a key of its own.
    if (typed.isEmpty()) {
      Key(Qt::Key_Backspace);
    } else if (typed.contains(QLatin1Char('\n'))) {
      QGuiApplication::clipboard()->setText(typed);
      Key(Qt::Key_V, Qt::ControlModifier);
    } else {
      Type(typed);
    }
  }
  // The open cell editor of the grid; null when none is open.
  QLineEdit* CellEditor() {
    // Found by object name among the viewport's children. A closed editor may still be a child
    // until Qt deletes it, hence the test for hidden below.
    auto* editor = form_->DBGrid->viewport()->findChild<QLineEdit*>(QStringLiteral("TranslatedEditor"));
    return editor && !editor->isHidden() ? editor : nullptr;
  }
  std::string Counter() {
    // The byte count is a label inside the cell editor, so with no editor open there is none to
    // read and the result is empty.
    QLineEdit* editor = CellEditor();
    return editor ? editor->findChild<QLabel*>(QStringLiteral("FieldBytes"))->text().toStdString() : "";
  }
  // Opens the first row's Translated cell and types over its text.
  void TypeInFirstCell(const char* text) {
    ClickCell(form_->DBGrid, 0, kTranslated);
    Key(Qt::Key_F2);
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(QString::fromUtf8(text));
  }
  std::string FirstTranslated() {
    // Asks the model and not the open editor, which lets a test tell the two apart: after a
    // refusal the editor holds the new text while this still gives the old one.
    return form_->DBGrid->model()->index(0, kTranslated).data(Qt::EditRole).toString().toStdString();
  }

  // Spanish is left out on purpose for the tests: the language box knows the name, but there is no
  // folder to import from.
  ProgramFolder folder_{{"English", "Chinese", "French"}};
  platform::RecordingMessageBoxes boxes_;
  // Declared last so that it is destroyed first, while the folder and the message boxes it was
  // started with still exist.
  std::unique_ptr<TMainForm> form_;
};

// ---- The language boxes ---------------------------------------------------------------

enum class Finish { kNothing, kEnter, kTab, kClickGrid, kEscape, kDown };

struct TypedLanguage {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  const char* typed;
  Finish finish;
  const char* shown;       // the box's text afterwards
  const char* translated;  // clsAuthorName's Translated afterwards
  const char* note;        // the status note afterwards
};

// GoogleTest calls this to print a parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const TypedLanguage& c, std::ostream* out) { *out << c.name; }

class LanguageBoxTest : public TypedInputTest, public ::testing::WithParamInterface<TypedLanguage> {};

// Types into the Translated box, ends the typing in one way, then checks box, note and column. For
// example "fr" with Enter is completed to "French" and imported, while "French" with Down shows
// "German" and the column stays Chinese.
TEST_P(LanguageBoxTest, ImportsOnlyAnAcceptedNameOfTheList) {
  const TypedLanguage& c = GetParam();
  TypeInto(form_->cmbTranslated, c.typed);
  switch (c.finish) {
    case Finish::kNothing:
      break;
    case Finish::kEnter:
      Key(Qt::Key_Return);
      break;
    case Finish::kTab:
      Key(Qt::Key_Tab);
      break;
    case Finish::kClickGrid:
      ClickCell(form_->DBGrid, 2, 1);
      break;
    case Finish::kEscape:
      Key(Qt::Key_Escape);
      break;
    case Finish::kDown:
      Key(Qt::Key_Down);
      break;
  }
  EXPECT_EQ(Shown(form_->cmbTranslated), c.shown);
  EXPECT_EQ(Note(), c.note);
  // The message after << is evaluated only when the check fails, so shown[0] is not read from an
  // empty list.
  EXPECT_TRUE(ApplicationBoxes().shown.empty()) << ApplicationBoxes().shown[0].text;
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsAuthorName"), c.translated);
  EXPECT_EQ(form_->DBGrid->model()->rowCount(), kSampleStrings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageBoxTest,
    ::testing::Values(
        // Typing completes at the first letter and imports nothing.
        TypedLanguage{"CompletesAtTheFirstLetter", "F", Finish::kNothing, "Farsi", kChineseAuthor, ""},
        TypedLanguage{"TypedOutImportsNothing", "French", Finish::kNothing, "French", kChineseAuthor, ""},
        TypedLanguage{"AWholeNameWaits", "Spanish", Finish::kNothing, "Spanish", kChineseAuthor, ""},
        // Accepted: Enter, Tab, a click elsewhere; completed or typed out, any case.
        TypedLanguage{"EnterAcceptsACompletion", "fr", Finish::kEnter, "French", kFrenchAuthor, ""},
        TypedLanguage{"TabAccepts", "French", Finish::kTab, "French", kFrenchAuthor, ""},
        TypedLanguage{"AClickElsewhereAccepts", "French", Finish::kClickGrid, "French", kFrenchAuthor, ""},
        // Refused: the box shows what the column holds again.
        TypedLanguage{"EnterRefusesNoLanguage", "Frnch", Finish::kEnter, "Chinese", kChineseAuthor,
                      "\"Frnch\" names no language of the list; nothing imported"},
        TypedLanguage{"TabRefusesNoLanguage", "Frnch", Finish::kTab, "Chinese", kChineseAuthor,
                      "\"Frnch\" names no language of the list; nothing imported"},
        TypedLanguage{"EnterRefusesALineBreak", "Fr\nench", Finish::kEnter, "Chinese", kChineseAuthor,
                      "A language name cannot hold a line break or another control character; nothing imported"},
        TypedLanguage{"AnEmptiedBoxShowsItsLanguageAgain", "", Finish::kEnter, "Chinese", kChineseAuthor, ""},
        // Esc gives the typing up; Down only steps the text.
        TypedLanguage{"EscGivesTheTypingUp", "French", Finish::kEscape, "Chinese", kChineseAuthor, ""},
        TypedLanguage{"DownOnlySteps", "French", Finish::kDown, "German", kChineseAuthor, ""}),
    [](const ::testing::TestParamInfo<TypedLanguage>& info) { return std::string(info.param.name); });

// The whole name names the folder, not its first letter.
TEST_F(TypedInputTest, AMissingFolderIsNamedByTheWholeName) {
  // "Spanish" is accepted as a name of the list, so the import starts and fails on the file. The
  // path in the message shows which name was used.
  TypeInto(form_->cmbTranslated, "Spanish");
  Key(Qt::Key_Return);
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);
  EXPECT_EQ(ApplicationBoxes().shown[0].text,
            "Cannot open file \"" + folder_.Path("Spanish/vltrcClass.XML") + "\". No such file or directory.");
}

TEST_F(TypedInputTest, APickFromTheListImportsAtOnceAndTheWheelChoosesNothing) {
  // One notch of the wheel towards the user, 120 being Qt's unit for a usual notch. It is sent
  // straight to the box, which must still show its language.
  QWheelEvent wheel(QPointF(5, 5), form_->cmbOriginal->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form_->cmbOriginal, &wheel);
  EXPECT_EQ(Shown(form_->cmbOriginal), "English");
  PickEntry(form_->cmbTranslated, QStringLiteral("French"));
  EXPECT_EQ(TranslatedOf("vltrcClass", "clsAuthorName"), kFrenchAuthor);
  EXPECT_TRUE(ApplicationBoxes().shown.empty());
}

TEST_F(TypedInputTest, TypingNotAcceptedNeverReachesTheSettingsFile) {
  // One text would be refused if accepted and the other would be imported; neither may be written,
  // since neither was accepted.
  for (const char* typed : {"Fr\nench", "French"}) {
    TypeInto(form_->cmbTranslated, typed);
    form_->ShutDown();  // as the close does, with the typing still in the box
    // Binary, so that the line ends are compared as they stand in the file on every platform.
    std::ifstream in(folder_.SettingsPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Original=English\r\nTranslated=Chinese\r\n")
        << typed;
    // The old window goes first: the assignment in SetUp would otherwise run Start while it still
    // existed. The folder is kept, so the second round starts from the settings the first one
    // wrote.
    form_.reset();
    SetUp();
  }
}

// ---- The Translated cell's width ------------------------------------------------------

TEST_F(TypedInputTest, TheCellEditorCountsTheBytesTheTextTakes) {
  // Two characters of three bytes make 6, the space and "ok" 3 more: 9 bytes, though only five
  // characters.
  TypeInFirstCell("\xE4\xB8\xAD\xE6\x96\x87 ok");  // two Chinese characters of three bytes each
  EXPECT_EQ(Counter(), "9/250");
  Key(Qt::Key_A, Qt::ControlModifier);
  Type(QString::fromUtf8(kLongGerman));
  EXPECT_EQ(Counter(), "294/250");
  EXPECT_EQ(CellEditor()->text().toStdString(), kLongGerman);  // nothing typed is dropped
}

enum class Post { kEnter, kTab, kDown, kClickAnotherRow, kSave, kClose };

// The names are indexed by the enum's value, so both lists must keep the same order and length.
std::string PostName(const ::testing::TestParamInfo<Post>& info) {
  static const char* const kNames[] = {"Enter", "Tab", "Down", "ClickAnotherRow", "Save", "Close"};
  return kNames[static_cast<int>(info.param)];
}

class OverlongTextTest : public TypedInputTest, public ::testing::WithParamInterface<Post> {};

// Each way of leaving the cell must run into the same refusal. The cell and the saved file are
// noted beforehand, to show afterwards that neither changed.
TEST_P(OverlongTextTest, IsRefusedSayingByHowMuchAndStaysInItsEditor) {
  const std::string before = FirstTranslated();
  const std::string savedChinese = folder_.Read("Chinese/vltrcClass.XML");
  TypeInFirstCell(kLongGerman);
  switch (GetParam()) {
    case Post::kEnter:
      Key(Qt::Key_Return);
      break;
    case Post::kTab:
      Key(Qt::Key_Tab);
      break;
    case Post::kDown:
      Key(Qt::Key_Down);
      break;
    case Post::kClickAnotherRow:
      ClickCell(form_->DBGrid, 3, 1);
      break;
    case Post::kSave:
      Click(form_->btnSave);
      break;
    case Post::kClose:
      // The refusal also stops the window from closing, so close() returns false and the window is
      // still visible at the end.
      EXPECT_FALSE(form_->close());
      break;
  }
  ASSERT_FALSE(ApplicationBoxes().shown.empty());
  EXPECT_EQ(ApplicationBoxes().shown.back().text, kLongRefusal);
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(CellEditor()->text().toStdString(), kLongGerman);
  EXPECT_EQ(QApplication::focusWidget(), CellEditor());
  EXPECT_EQ(form_->DBGrid->currentIndex().row(), 0);
  EXPECT_EQ(FirstTranslated(), before);
  // The refused text never became a pending edit of the row; it lives in the editor alone.
  EXPECT_EQ(Table().State(), RowState::Browse);
  EXPECT_EQ(folder_.Read("Chinese/vltrcClass.XML"), savedChinese);
  EXPECT_TRUE(form_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, OverlongTextTest,
                         ::testing::Values(Post::kEnter, Post::kTab, Post::kDown, Post::kClickAnotherRow, Post::kSave,
                                           Post::kClose),
                         PostName);

TEST_F(TypedInputTest, ARefusedTextPostsOnceItFitsAndEscGivesItUp) {
  TypeInFirstCell(kLongGerman);
  Key(Qt::Key_Return);
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);
  Key(Qt::Key_End);
  // The last 44 characters take one byte each, so 44 Backspaces bring 294 down to exactly 250. A
  // text that just fills the field posts, and cutting at byte 250 splits no character.
  for (int i = 0; i < 44; ++i) Key(Qt::Key_Backspace);
  EXPECT_EQ(Counter(), "250/250");
  Key(Qt::Key_Return);
  EXPECT_EQ(CellEditor(), nullptr);
  EXPECT_EQ(FirstTranslated(), std::string(kLongGerman).substr(0, 250));
  EXPECT_EQ(ApplicationBoxes().shown.size(), 1u);

  ClickCell(form_->DBGrid, 1, kTranslated);
  const std::string second = form_->DBGrid->model()->index(1, kTranslated).data().toString().toStdString();
  Key(Qt::Key_F2);
  Type(QString::fromUtf8(kLongGerman));
  // Esc closes the editor without trying to post, so the text is not measured against the field
  // and the count of boxes stays at one.
  Key(Qt::Key_Escape);
  EXPECT_EQ(CellEditor(), nullptr);
  EXPECT_EQ(form_->DBGrid->model()->index(1, kTranslated).data().toString().toStdString(), second);
  EXPECT_EQ(ApplicationBoxes().shown.size(), 1u);
}

TEST_F(TypedInputTest, TheFocusLeavingTheGridKeepsTheTextForTheNextPost) {
  TypeInFirstCell(kLongGerman);
  PickEntry(form_->cmbFile, QStringLiteral("vltrcInsp"));  // filtering posts first: refused
  ASSERT_EQ(ApplicationBoxes().shown.size(), 1u);
  EXPECT_EQ(ApplicationBoxes().shown[0].text, kLongRefusal);
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_EQ(CellEditor()->text().toStdString(), kLongGerman);
  // The filter depends on the post before it: with the text refused, the file picked in the box is
  // not applied to the table.
  EXPECT_FALSE(Table().Filtered());
}

// ---- The filter row follows the table's filter ------------------------------------------

enum class Lift { kSave, kImport, kFileBox, kSortKeeps, kFindingsKeep };

// Indexed by the enum's value, so the order here must match Lift.
std::string LiftName(const ::testing::TestParamInfo<Lift>& info) {
  static const char* const kNames[] = {"Save", "Import", "FileBox", "SortKeeps", "FindingsKeep"};
  return kNames[static_cast<int>(info.param)];
}

class FilterLiftTest : public TypedInputTest, public ::testing::WithParamInterface<Lift> {};

// Applies a condition, runs one command and checks that the cell's text and the table's filter
// agree: both gone after a command that lifts the filter, both kept after one that does not.
TEST_P(FilterLiftTest, CellsShowAConditionOnlyWhileItApplies) {
  Click(form_->FilterRow->Cell(2)->lineEdit());
  Type(QStringLiteral("~%name%"));
  Key(Qt::Key_Return);
  const std::string applied = Table().Filter();
  // Cell 2 belongs to the Original column, and the leading "~" turns what follows into a Like
  // condition.
  ASSERT_EQ(applied, " [Original] Like '%name%'");
  const int narrowed = form_->DBGrid->model()->rowCount();
  // If the condition matched every row, the later check for the full row count would prove
  // nothing.
  ASSERT_LT(narrowed, kSampleStrings);
  bool lifted = true;
  switch (GetParam()) {
    case Lift::kSave:
      Click(form_->btnSave);
      break;
    case Lift::kImport:
      PickEntry(form_->cmbTranslated, QStringLiteral("French"));
      break;
    case Lift::kFileBox:
      PickEntry(form_->cmbFile, QStringLiteral("vltrcInsp"));
      break;
    case Lift::kSortKeeps:
      testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_1);
      lifted = false;
      break;
    case Lift::kFindingsKeep:
      testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_3);
      lifted = false;
      break;
  }
  EXPECT_EQ(form_->FilterRow->CellText(2).toStdString(), lifted ? "" : "~%name%");
  EXPECT_EQ(form_->FilterRow->Cell(2)->currentText().toStdString(), lifted ? "" : "~%name%");
  // The file box is left out because it puts its own filter in place of the lifted one, so the
  // grid does not return to all its rows.
  if (lifted && GetParam() != Lift::kFileBox) {
    EXPECT_EQ(form_->DBGrid->model()->rowCount(), kSampleStrings);
    // Nothing brings the lifted condition back unseen: the findings filter alone applies.
    testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_3);
    // The findings filter is no part of this text, as the case that keeps the condition shows, so
    // an empty string means the old condition has not come back.
    EXPECT_EQ(Table().Filter(), "");
  }
  if (!lifted) {
    EXPECT_EQ(Table().Filter(), applied);
  }
  EXPECT_TRUE(ApplicationBoxes().shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, FilterLiftTest,
                         ::testing::Values(Lift::kSave, Lift::kImport, Lift::kFileBox, Lift::kSortKeeps,
                                           Lift::kFindingsKeep),
                         LiftName);

// The same steps as the Save case above but for the Enter. Text that never became a condition is
// not cleared when Save lifts the filter, so the user's typing is not lost.
TEST_F(TypedInputTest, CellsTypedButNotAppliedStayWhenAFilterIsLifted) {
  Click(form_->FilterRow->Cell(2)->lineEdit());
  Type(QStringLiteral("~%name%"));  // no Enter: nothing applied
  Click(form_->btnSave);
  EXPECT_EQ(form_->FilterRow->CellText(2).toStdString(), "~%name%");
}

}  // namespace
}  // namespace editor
