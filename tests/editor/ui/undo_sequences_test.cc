// Undo, redo and the change journal under sequences of user actions through the real
// window: clicks on cells, typing, the grid's keys, the context menu's items (the
// findings filter among them), the file box, the filter row, Ctrl+Z, Ctrl+Y, Save and
// Ctrl+Delete, every key going to the widget that has the focus (while the focus is
// in the grid, the file box or the filter row: the language boxes import, which is no
// step of the history).
//
// The oracles need no model of the editor. After a sequence (and a click on Save,
// which posts what is still typed):
//   - a kill (the journal as it is then, copied into a folder of its own, the window
//     never closed) followed by a restart gives the table the sequence left;
//   - undoing everything gives back the table the start gave;
//   - redoing everything then gives the table that redoing what the sequence left
//     undone gave, and so do the normal close, read back from the table file, and a
//     kill and a restart.
// Random sequences are seeded and print their seed and actions on failure; PK_SEEDS
// (seeds separated by commas) and PK_SEQUENCE_LENGTH replay or widen a run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/filter_header.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/review_ui.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing_support::ProgramFolder;

constexpr int kTranslated = 3;

// Every row of a table, whatever its filter, as its values in order (null apart from
// an empty text), sorted: what the table holds, not where it shows it.
std::vector<std::string> RowsOf(const TResourceTable& table) {
  const RowReader& store = table.Rows();
  std::vector<std::string> rows;
  for (RowId row = 0; row < store.SlotCount(); ++row) {
    if (!store.IsLive(row)) continue;
    std::string line;
    for (std::size_t field = 0; field < store.FieldCount(); ++field) {
      const FieldValue value = store.Get(row, field);
      line += value ? "\"" + std::string(*value) + "\" " : "null ";
    }
    rows.push_back(line);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> RowsOfFile(const std::string& path) {
  TResourceTable table;
  table.OpenFromFile(path);
  return RowsOf(table);
}

// The rows in which two tables differ, for a failure message that fits on a screen.
std::string Difference(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  std::vector<std::string> extra, missing;
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::string text;
  auto list = [&text](const std::vector<std::string>& rows, const char* what) {
    for (std::size_t i = 0; i < std::min<std::size_t>(rows.size(), 4); ++i) text += what + rows[i].substr(0, 120);
    if (rows.size() > 4) text += what + std::string("... (") + std::to_string(rows.size()) + " rows)";
  };
  list(extra, "\n  has:   ");
  list(missing, "\n  lacks: ");
  return text;
}

// One thing a user does.
struct Action {
  enum Kind {
    kClickCell,     // a click on the cell at `row`, `column` of the grid
    kType,          // `text` typed into whatever has the focus
    kKey,           // the key `row` with the modifiers `column`
    kMenuItem,      // the grid's context menu, opened on the cell at `row`, item by accelerator `column`
    kPickFile,      // the file box's entry `row`, picked from its list
    kFilterCell,    // `text` typed into the filter cell of column `column`, then Enter
    kSave,          // a click on "Save"
  } kind;
  int row = 0;
  int column = 0;
  QString text;

  std::string Describe() const {
    switch (kind) {
      case kClickCell:
        return "click " + std::to_string(row) + "," + std::to_string(column);
      case kType:
        return "type \"" + text.toStdString() + "\"";
      case kKey:
        return QKeySequence(static_cast<int>(column) | row).toString().toStdString();
      case kMenuItem:
        return "menu &" + std::string(1, static_cast<char>(column)) + " on row " + std::to_string(row);
      case kPickFile:
        return "file box entry " + std::to_string(row);
      case kFilterCell:
        return "filter cell " + std::to_string(column) + " \"" + text.toStdString() + "\"";
      case kSave:
        return "Save";
    }
    return "?";
  }
};

Action CellClick(int row, int column) { return {Action::kClickCell, row, column, {}}; }
Action Typing(const char* text) { return {Action::kType, 0, 0, QString::fromUtf8(text)}; }
Action KeyPress(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {Action::kKey, key, static_cast<int>(modifiers.toInt()), {}};
}
Action MenuChoice(char accelerator, int row = 0) { return {Action::kMenuItem, row, accelerator, {}}; }
Action UndoKey() { return KeyPress(Qt::Key_Z, Qt::ControlModifier); }
Action RedoKey() { return KeyPress(Qt::Key_Y, Qt::ControlModifier); }

// A sequence of `length` actions drawn from `seed`. Rows and entries are taken modulo
// what the window shows when the action comes, so the sequence depends on the seed
// alone.
std::vector<Action> RandomActions(unsigned seed, int length) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random)); };
  static const char* const texts[] = {"Neu", "x.", "%d", "&Ok", "fin ", "Hola:"};
  static const char* const conditions[] = {"~%a%", "~%e%", "", "~%Page%"};
  static const char menuItems[] = {'1', '2', '3', '3', '3', '4', '5'};
  static const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {
      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier},
      {Qt::Key_Down, Qt::NoModifier},   {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_F2, Qt::NoModifier},
      {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier},
      {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ControlModifier},
  };
  std::vector<Action> actions;
  while (static_cast<int>(actions.size()) < length) {
    const int roll = pick(100);
    if (roll < 20) {
      actions.push_back(CellClick(pick(10), pick(4) == 0 ? pick(4) : kTranslated));
    } else if (roll < 40) {
      actions.push_back(Typing(texts[pick(std::size(texts))]));
    } else if (roll < 70) {
      const auto& key = keys[pick(std::size(keys))];
      actions.push_back(KeyPress(key.key, key.modifiers));
    } else if (roll < 88) {
      actions.push_back(MenuChoice(menuItems[pick(std::size(menuItems))], pick(10)));
    } else if (roll < 93) {
      actions.push_back({Action::kPickFile, pick(5), 0, {}});
    } else if (roll < 97) {
      actions.push_back({Action::kFilterCell, 0, pick(4), QString::fromUtf8(conditions[pick(std::size(conditions))])});
    } else {
      actions.push_back({Action::kSave, 0, 0, {}});
    }
  }
  return actions;
}

int SequenceLength() {
  const char* length = std::getenv("PK_SEQUENCE_LENGTH");
  return length ? std::max(1, std::atoi(length)) : 100;
}

std::string Describe(const std::vector<Action>& actions) {
  std::string text;
  for (const Action& action : actions) text += (text.empty() ? "" : "; ") + action.Describe();
  return text;
}

class UndoSequenceTest : public ::testing::Test {
 protected:
  // A folder with a translation in progress (the Spanish sample standing in for the
  // default target language): rows with findings and rows without a translation.
  static std::unique_ptr<ProgramFolder> MakeFolder() {
    auto folder = std::make_unique<ProgramFolder>(std::initializer_list<const char*>{"English"});
    fs::copy(testing_support::SamplesDir() / "Spanish", folder->Dir() / "Chinese");
    return folder;
  }

  void SetUp() override {
    applicationErrors_ = testing_support::ApplicationBoxes().shown.size();
    Start(*folder_);
    start_ = RowsOf(Table());
  }

  void Start(const ProgramFolder& folder) {
    form_ = folder.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    testing_support::ClickCell(form_->DBGrid, 0, kTranslated);
    ASSERT_EQ(QApplication::focusWidget(), form_->DBGrid);
  }

  TResourceTable& Table() { return form_->Table(); }
  int RowCount() { return form_->DBGrid->model()->rowCount(); }
  std::string Note() { return form_->History()->NotePanel()->text().toStdString(); }
  const journal::UndoHistory& History() { return form_->History()->Session().History(); }
  // Whether the grid's menu, opened with a right click, shows "&3." checked.
  bool RowsToReviewChecked() {
    testing_support::ClickCell(form_->DBGrid, std::max(form_->DBGrid->currentIndex().row(), 0), kTranslated,
                               Qt::RightButton);
    EXPECT_TRUE(form_->pmContext->isVisible());
    const bool checked = form_->Review().miRowsToReview->isChecked();
    testing_support::Key(Qt::Key_Escape);
    return checked;
  }

  // Keys go where the focus is, as long as it is in the grid (its cell editor
  // included), the file box or a filter cell: the language boxes import, which no
  // undo takes back, and the Save button and "NoBOM" pass arrow keys on to them.
  bool FocusInScope() {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
      if (widget == form_->DBGrid || widget == form_->cmbFile) return true;
    }
    return false;
  }

  void Do(const Action& action) {
    namespace user = testing_support;
    switch (action.kind) {
      case Action::kClickCell:
        if (RowCount() > 0) user::ClickCell(form_->DBGrid, action.row % RowCount(), action.column);
        break;
      case Action::kType:
        if (FocusInScope()) user::Type(action.text);
        break;
      case Action::kKey:
        if (FocusInScope()) user::Key(action.row, Qt::KeyboardModifiers::fromInt(action.column));
        break;
      case Action::kMenuItem:
        if (RowCount() > 0) {
          user::ClickCell(form_->DBGrid, action.row % RowCount(), kTranslated, Qt::RightButton);
        } else {
          user::Click(form_->DBGrid->viewport(), Qt::RightButton, QPoint(20, 20));
        }
        if (!form_->pmContext->isVisible()) {
          // On the cell being typed in, the cell editor's own menu opens instead.
          ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no menu opened";
          user::Key(Qt::Key_Escape);
          break;
        }
        user::Key(action.column);
        // A disabled item ("&5" with nothing to redo) leaves the menu open.
        if (form_->pmContext->isVisible()) user::Key(Qt::Key_Escape);
        break;
      case Action::kPickFile:
        user::PickEntry(form_->cmbFile, action.row % form_->cmbFile->count());
        break;
      case Action::kFilterCell:
        user::Click(form_->FilterRow->Cell(action.column)->lineEdit());
        user::Key(Qt::Key_A, Qt::ControlModifier);
        user::Key(Qt::Key_Backspace);
        user::Type(action.text);
        user::Key(Qt::Key_Return);
        break;
      case Action::kSave:
        user::Click(form_->btnSave);
        break;
    }
  }

  // Ctrl+Z (Ctrl+Y) in the grid until the status bar says there is nothing more to do;
  // a step that will not go leaves the history as it is, which the bound stops.
  void UndoOrRedoAll(bool undo) {
    const Action key = undo ? UndoKey() : RedoKey();
    const std::string nothing = undo ? "Nothing to undo" : "Nothing to redo";
    const std::size_t steps = undo ? History().DoneCount() : History().UndoneCount();
    for (std::size_t n = 0; n <= steps; ++n) {
      if (QApplication::focusWidget() != form_->DBGrid) testing_support::Click(form_->DBGrid->viewport());
      Do(key);
      if (Note() == nothing) break;
    }
    EXPECT_EQ(Note(), nothing) << "after " << steps << " steps";
  }

  // The journal as it is now, in a folder of its own, as a kill leaves it; started
  // there and closed normally, the table file it gives.
  std::vector<std::string> KillAndRestart() {
    form_->History()->Session().WaitForRecords();
    std::unique_ptr<ProgramFolder> copy = MakeFolder();
    for (const std::string& path : {form_->History()->Session().JournalPath(), form_->TableFilePath()}) {
      if (fs::exists(path)) fs::copy_file(path, copy->Dir() / fs::path(path).filename());
    }
    std::unique_ptr<TMainForm> running = std::move(form_);
    Start(*copy);
    form_->ShutDown();
    form_ = std::move(running);
    testing_support::ActivationBackTo(form_.get());
    return RowsOfFile(copy->TablePath());
  }

  // Runs the actions, then checks every oracle.
  void RunAndCheck(const std::vector<Action>& actions) {
    for (std::size_t i = 0; i < actions.size(); ++i) {
      SCOPED_TRACE("action " + std::to_string(i + 1) + ": " + actions[i].Describe());
      Do(actions[i]);
      if (HasFatalFailure()) return;
    }
    testing_support::Click(form_->btnSave);  // posts what is still typed
    ASSERT_EQ(Table().State(), RowState::Browse);
    auto expectRows = [](const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                         const char* what) { EXPECT_TRUE(actual == expected) << what << Difference(actual, expected); };
    const std::vector<std::string> end = RowsOf(Table());
    expectRows(KillAndRestart(), end, "a kill and a restart after the actions:");
    // The steps the actions left undone, made again: the table with every step done.
    UndoOrRedoAll(false);
    const std::vector<std::string> done = RowsOf(Table());
    UndoOrRedoAll(true);
    expectRows(RowsOf(Table()), start_, "everything undone:");
    UndoOrRedoAll(false);
    expectRows(RowsOf(Table()), done, "everything undone and redone:");
    expectRows(KillAndRestart(), done, "a kill and a restart after the redo:");
    form_->ShutDown();
    expectRows(RowsOfFile(folder_->TablePath()), done, "the normal close:");
    const auto& errors = testing_support::ApplicationBoxes().shown;
    for (std::size_t i = applicationErrors_; i < errors.size(); ++i) ADD_FAILURE() << "error box: " << errors[i].text;
  }

  void RunSeed(unsigned seed) {
    const std::vector<Action> actions = RandomActions(seed, SequenceLength());
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay: PK_SEEDS=" + std::to_string(seed) +
                 " editor_ui_tests --gtest_filter='*FromTheEnvironment'): " + Describe(actions));
    RunAndCheck(actions);
  }

  std::unique_ptr<ProgramFolder> folder_ = MakeFolder();
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
  std::vector<std::string> start_;
  std::size_t applicationErrors_ = 0;
};

// ---- The shortest sequences that once lost track, by name -------------------------

TEST_F(UndoSequenceTest, AnEditLeftWithReturnThenTheFindingsFilterThenUndo) {
  // Row 0 has no finding: once its edit is posted, "&3" hides it.
  RunAndCheck({CellClick(0, kTranslated), Typing("Neu"), KeyPress(Qt::Key_Return), MenuChoice('3'), UndoKey()});
}

TEST_F(UndoSequenceTest, CopyIntoBlanksThenTheFindingsFilterThenUndo) {
  RunAndCheck({MenuChoice('2'), MenuChoice('3'), UndoKey()});
}

TEST_F(UndoSequenceTest, AnEditLeftWithUpThenUndoThenTheFindingsFilterThenRedo) {
  RunAndCheck({CellClick(1, kTranslated), Typing("Neu"), KeyPress(Qt::Key_Up), UndoKey(), MenuChoice('3'), RedoKey()});
}

TEST_F(UndoSequenceTest, AnUndoOfARowTheFindingsFilterHidesShowsEveryRowAndTakesTheMarkOff) {
  const int all = RowCount();
  for (const Action& action : {CellClick(0, kTranslated), Typing("Neu"), KeyPress(Qt::Key_Return), MenuChoice('3')}) {
    Do(action);
  }
  ASSERT_TRUE(RowsToReviewChecked());
  ASSERT_LT(RowCount(), all);
  Do(UndoKey());
  EXPECT_EQ(Note(), "Undone: edit of vltrcClass/clsAuthorName");
  EXPECT_EQ(RowCount(), all);
  EXPECT_FALSE(RowsToReviewChecked());
  EXPECT_EQ(form_->cmbFile->currentText().toStdString(), "<All>");
  EXPECT_EQ(Table().FieldText("ResID"), "clsAuthorName");
  EXPECT_EQ(Table().FieldText("Translated"), "Nombre del autor");
}

TEST_F(UndoSequenceTest, AnUndoOfARowInViewKeepsTheFindingsFilter) {
  Do(MenuChoice('3'));
  const int shown = RowCount();
  const std::string id = Table().FieldText("ResID"), before = Table().FieldText("Translated");
  for (const Action& action : {CellClick(0, kTranslated), Typing("Neu"), KeyPress(Qt::Key_Return),
                               KeyPress(Qt::Key_Down), UndoKey()}) {
    Do(action);
  }
  EXPECT_EQ(Note(), "Undone: edit of vltrcClass/" + id);
  EXPECT_TRUE(RowsToReviewChecked());
  EXPECT_EQ(RowCount(), shown);
  EXPECT_EQ(Table().FieldText("Translated"), before);
}

// ---- Random sequences -------------------------------------------------------------

class RandomUndoSequenceTest : public UndoSequenceTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomUndoSequenceTest, KeepsTrackOfEveryChange) { RunSeed(GetParam()); }

// Among them seeds whose sequences once lost track of a change (5, 11, 14, 16, 19, 22, 26).
INSTANTIATE_TEST_SUITE_P(Seeds, RandomUndoSequenceTest,
                         ::testing::Values(1u, 2u, 3u, 5u, 11u, 14u, 16u, 19u, 22u, 26u));

// The seeds in PK_SEEDS, one after the other (none: skipped).
TEST_F(UndoSequenceTest, SeedsFromTheEnvironment) {
  const char* seeds = std::getenv("PK_SEEDS");
  if (!seeds) GTEST_SKIP() << "set PK_SEEDS to replay seeds";
  std::stringstream list(seeds);
  bool first = true;
  for (std::string seed; std::getline(list, seed, ',');) {
    if (!first) {
      form_.reset();
      folder_ = MakeFolder();
      SetUp();
    }
    first = false;
    RunSeed(static_cast<unsigned>(std::stoul(seed)));
  }
}

}  // namespace
}  // namespace editor
