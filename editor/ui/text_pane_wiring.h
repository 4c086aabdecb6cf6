// The text pane's place in the window: it follows the table's current row and is
// a second view of the row's one edit, beside the Translated cell.
//
//   - What is typed in the pane becomes the row's pending edit in the stored form
//     (plain_text::PaneText), so the cell shows it at once; what is typed in the
//     cell shows in the pane. The edit is posted as any pending edit is: by
//     leaving the row, by Ctrl+Return, by a save; one undo step, recorded where
//     every posted edit is. Leaving the pane for the grid keeps it pending.
//   - Esc in the pane drops the row's pending edit, as Esc in the grid does;
//     Ctrl+Z in the pane takes back its own typing, as a cell editor does.
//   - A text whose stored form takes more bytes than the field holds stays in the
//     pane (the cell shows the part that fits) and is refused with EDatabaseError
//     when the row would be posted or left: the grid asks through its outside
//     editor hook, and every post of the window goes through the grid.
//   - Keys: Ctrl+Return in the grid and in the pane posts and goes to the next row
//     that needs work, as F8 does (BeforeNext runs on the posted row first);
//     Ctrl+S anywhere in the window saves as "Save" does; F6 moves the focus
//     between the grid and the pane, Ctrl+Tab from the grid to the pane (Tab
//     moves between cells there; the pane follows the grid in the Tab order); Ctrl+Shift+P and the grid's menu item
//     "&6.文本窗格" hide and show the pane.
//   - Spelling: the unknown words underlined (spelling_highlighter.h), and the
//     row's findings of kind `spelling` (information) after the checks' findings.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/plain_text/pane_text.h"
#include "editor/table/resource_table.h"

class QAction;
class QSplitter;

namespace editor {

class PaneSpelling;
class ResourceGridModel;
class SpellingHighlighter;
class TMainForm;
class TextPane;

class TextPaneWiring : public QObject, public TableViewObserver {
  Q_OBJECT

 public:
  // Puts the pane into `splitter` under the grid. The form's grid, review and
  // menu are built; the table may open later.
  TextPaneWiring(TMainForm& form, QSplitter& splitter);
  ~TextPaneWiring() override;

  TextPane& Pane() { return *pane_; }
  QAction* miShowPane = nullptr;

  // Shown or hidden (a hide first hands the edit over: a text too long refuses it);
  // its height in the splitter, for the layout to keep.
  bool Shown() const;
  void SetShown(bool shown);
  int Height() const;
  void SetHeight(int height);

  // Done and next: posts the edit, runs BeforeNext on the current row, and goes to
  // the next row that needs work. The hook is where accepting a stale row as
  // reviewed belongs; it may move nothing.
  using BeforeNext = std::function<void()>;
  void SetBeforeNext(BeforeNext hook) { beforeNext_ = std::move(hook); }
  void DoneAndNext();

  // The grid's outside editor hook: refuses with EDatabaseError while the pane holds
  // a text that does not fit and the window is there to say so (not once it
  // shuts down: the part that fits is saved then).
  void HandOver();

  // TableViewObserver
  void ViewReset() override;
  void RowChanged(std::size_t position) override;
  void RowInserted(std::size_t) override {}
  void RowRemoved(std::size_t) override {}
  void CurrentRowChanged() override;

 private:
  void BuildKeys();
  void BuildMenuItem();
  // Shows the table's current row as it stands (its pending edit included).
  void Load();
  // A change of the row at `position`: reloads when it is the current row's text.
  void FollowRow(std::size_t position);
  void PaneEdited();
  void CellTyped(const std::optional<std::string>& stored);
  void CancelEdit();
  void ShowState(const std::string& stored);
  void SwitchFocus();
  void ShowTranslatedMenu(const QPoint& at);
  std::optional<std::size_t> TranslatedField() const;

  TMainForm& form_;
  QSplitter& splitter_;
  TextPane* pane_ = nullptr;
  SpellingHighlighter* highlighter_ = nullptr;
  std::unique_ptr<PaneSpelling> spelling_;
  std::optional<plain_text::PaneText> text_;  // the row's texts as last loaded
  std::optional<RowId> row_;
  std::optional<std::string> storedOriginal_;
  std::string shownStored_;  // the Translated the table holds as the pane last knew it
  plain_text::WidthUse use_;
  bool overWidth_ = false;
  bool writing_ = false;  // the pane is writing to the table
  BeforeNext beforeNext_;
};

}  // namespace editor
