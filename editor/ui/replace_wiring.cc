/*
 * Connects the replace dialog with the main window's grid, table and history. The dialog is made
 * at the first Ctrl+H and then kept, so its fields are still filled at the next. It reaches the
 * window only through the callbacks given in OpenDialog.
 */
#include "editor/ui/replace_wiring.h"

#include <QApplication>
#include <QShortcut>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/replace_dialog.h"
#include "editor/ui/resource_grid.h"

namespace editor {

ReplaceWiring::ReplaceWiring(TMainForm& form) : form_(form) {
  shortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), &form_);
  shortcut_->setContext(Qt::WindowShortcut);
  connect(shortcut_, &QShortcut::activated, this, [this] { RunHandler([this] { OpenDialog(); }); });
}

ReplaceWiring::~ReplaceWiring() = default;

void ReplaceWiring::OpenDialog() {
  if (!dialog_) {
    dialog_ = std::make_unique<ReplaceDialog>(
        form_.Table(), [this] { form_.DBGrid->PostPendingEdit(); },
        [this](std::span<const replace::Change> changes) { return Apply(changes); },
        [this](RowId row) { ShowRow(row); }, &form_);
  }
  dialog_->Open();
}

void ReplaceWiring::ShowRow(RowId row) {
  TResourceTable& table = form_.Table();
  // The row may have been deleted since the preview was made.
  if (!table.Rows().IsLive(row)) return;
  form_.DBGrid->PostPendingEdit();
  // Without a history nothing lifts the filter here, and the current row stays.
  if (!table.MoveToRow(row) && form_.History()) {
    form_.History()->Reveal();  // hidden by a filter: lifted, as an undo lifts it
    table.MoveToRow(row);
  }
}

replace::ApplyOutcome ReplaceWiring::Apply(std::span<const replace::Change> changes) {
  form_.DBGrid->PostPendingEdit();  // a step of its own, before the replacement's
  // May be null; the replacement then runs without a history session.
  ChangeHistoryWiring* history = form_.History();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Gives the cursor back also when ApplyReplacements throws.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  const replace::ApplyOutcome outcome =
      replace::ApplyReplacements(form_.Table(), changes, history ? &history->Session() : nullptr, [this, history] {
        if (history) {
          history->Reveal();
        } else {
          form_.Table().SetFiltered(false);
        }
      });
  form_.tblResourceAfterScroll();
  return outcome;
}

}  // namespace editor
