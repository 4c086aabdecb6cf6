#include "editor/ui/change_history_wiring.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/review_ui.h"

namespace editor {

ChangeHistoryWiring::ChangeHistoryWiring(TMainForm& form)
    : form_(form), session_(form.Table(), form.TableFilePath()) {
  note_ = form_.StatusNote;
  session_.SetTroubleHandler([this](const std::string& trouble) {
    Show(trouble.empty() ? "The change journal is written again" : trouble);
  });
  // After the window's own items of the grid's menu (the two it always had and the
  // review's "&3.").
  form_.pmContext->addSeparator();
  miUndo_ = form_.pmContext->addAction(QString::fromUtf8("&4.撤销\tCtrl+Z"));
  miUndo_->setObjectName(QStringLiteral("miUndo"));
  miRedo_ = form_.pmContext->addAction(QString::fromUtf8("&5.重做\tCtrl+Y"));
  miRedo_->setObjectName(QStringLiteral("miRedo"));
  connect(miUndo_, &QAction::triggered, this, [this] { RunHandler([this] { Undo(); }); });
  connect(miRedo_, &QAction::triggered, this, [this] { RunHandler([this] { Redo(); }); });
  connect(form_.pmContext, &QMenu::aboutToShow, this, [this] {
    miUndo_->setEnabled(session_.History().DoneCount() > 0 || form_.Table().State() != RowState::Browse);
    miRedo_->setEnabled(session_.History().UndoneCount() > 0);
  });
  form_.DBGrid->installEventFilter(this);
}

ChangeHistoryWiring::~ChangeHistoryWiring() {
  if (form_.DBGrid) form_.DBGrid->removeEventFilter(this);
}

void ChangeHistoryWiring::Show(const std::string& note) {
  note_->setText(ToQString(note));
  note_->setToolTip(note_->text());
}

void ChangeHistoryWiring::Recover() {
  const std::string note = session_.Recover();
  if (note.empty()) return;
  Show(note);
  // The language boxes show what the run that did not close had imported last, as
  // its close would have written to the settings file.
  for (QComboBox* combo : {form_.cmbOriginal, form_.cmbTranslated}) {
    const std::optional<std::string> language =
        session_.RecoveredLanguage(combo == form_.cmbOriginal ? "Original" : "Translated");
    if (!language) continue;
    const QString name = ToQString(*language);
    combo->setCurrentIndex(combo->findText(name, Qt::MatchFixedString));
    if (combo->currentIndex() < 0) combo->setEditText(name);
  }
}

void ChangeHistoryWiring::Reveal() {
  form_.Review().LiftRowsToReview();
  form_.cmbFile->setCurrentIndex(0);
  form_.cmbFileChange();
}

namespace {

// The hourglass while a step is applied (a copy into blanks may span the table),
// restored however it ends.
struct Hourglass {
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void ChangeHistoryWiring::Undo() {
  form_.DBGrid->PostPendingEdit();
  Hourglass hourglass;
  Show(session_.Undo([this] { Reveal(); }));
  form_.tblResourceAfterScroll();  // a row put back was posted, which tells no position
}

void ChangeHistoryWiring::Redo() {
  form_.DBGrid->PostPendingEdit();
  Hourglass hourglass;
  Show(session_.Redo([this] { Reveal(); }));
  form_.tblResourceAfterScroll();
}

std::optional<std::string> ChangeHistoryWiring::RecoveredLanguage(std::string_view column) const {
  return session_.RecoveredLanguage(column);
}

void ChangeHistoryWiring::Import(std::string_view language, std::string_view column, const ImportOptions& options,
                                 const std::function<void()>& work) {
  form_.DBGrid->PostPendingEdit();
  session_.Import(form_.AppDir(), language, column, work, options);
}

journal::JournalSession::BulkGuard ChangeHistoryWiring::CopyIntoBlanks() {
  return session_.Bulk(journal::StepKind::CopyIntoBlanks);
}

void ChangeHistoryWiring::TableSaved() { session_.TableSaved(); }

bool ChangeHistoryWiring::eventFilter(QObject* watched, QEvent* event) {
  // Only keys the grid itself receives: an open cell editor is a widget of its own
  // and undoes its own typing.
  if (watched != form_.DBGrid || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (key->key() == Qt::Key_Z && modifiers == Qt::ControlModifier) {
    RunHandler([this] { Undo(); });
    return true;
  }
  if ((key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
      (key->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
    RunHandler([this] { Redo(); });
    return true;
  }
  return false;
}

}  // namespace editor
