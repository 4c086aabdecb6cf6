// The window's side of the undo history and the change journal: Ctrl+Z takes back
// the last change, Ctrl+Y and Ctrl+Shift+Z do it again, when the grid itself has the
// focus (an open cell editor keeps these keys for its own text); the grid's menu
// gets "&4.撤销" and "&5.重做" after its other items. A status panel after the
// window's others says what was undone or redone, how
// many changes were recovered at start-up, and when the journal cannot be written.
//
// An undo or redo first posts what is pending in the grid, and shows the row it
// changes: it becomes the current row, also after a sort; a row that the file
// filter, the filter row or "&3.只显示有问题的行" hides is shown by lifting all three,
// as choosing "<All>" and taking the item's mark off do. A step that cannot be
// applied changes nothing, and the status panel says why.
// The work itself is editor/journal's.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <string_view>

#include "editor/journal/journal_session.h"

class QAction;
class QLabel;

namespace editor {

class TMainForm;

class ChangeHistoryWiring : public QObject {
  Q_OBJECT

 public:
  // Starts listening to the form's table, which must be open.
  explicit ChangeHistoryWiring(TMainForm& form);
  ~ChangeHistoryWiring() override;

  // Start-up: replays a journal a run that did not close left behind.
  void Recover();
  void Undo();
  void Redo();
  // Runs the window's import of `language` into `column` (with `options`, as `work`
  // imports) as one journal record.
  void Import(std::string_view language, std::string_view column, const ImportOptions& options,
              const std::function<void()>& work);
  // The language a replayed import left in `column` ("Original", "Translated").
  std::optional<std::string> RecoveredLanguage(std::string_view column) const;
  [[nodiscard]] journal::JournalSession::BulkGuard CopyIntoBlanks();
  // The normal close wrote the table file.
  void TableSaved();

  journal::JournalSession& Session() { return session_; }
  QLabel* NotePanel() const { return note_; }
  // Shows every row: lifts the file filter, the filter row and "&3.只显示有问题的行".
  void Reveal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(const std::string& note);

  TMainForm& form_;
  journal::JournalSession session_;
  QLabel* note_ = nullptr;  // the window's note panel
  QAction* miUndo_ = nullptr;
  QAction* miRedo_ = nullptr;
};

}  // namespace editor
