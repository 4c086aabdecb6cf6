/*
 * Adds a submenu to the grid's context menu and fills untranslated rows from the translation
 * memory. Both commands end in Pretranslate(), one without a percentage and one with the
 * percentage the user enters. It posts the pending edit, runs the fill inside a block whose guards
 * hold the wait cursor, the history step and the suspended views, and then reports the counts in
 * the note panel.
 */
#include "editor/ui/pretranslate_ui.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

#include "editor/logic/suspended_views.h"
#include "editor/memory/table_pretranslation.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/source_review_ui.h"
#include "editor/ui/suggestions_wiring.h"

namespace editor {
namespace {

constexpr const char* kMenuCaption = "&0.预翻译";                       // pretranslate
constexpr const char* kExactCaption = "&1.用相同和近似原文填充";         // from the same and near originals
constexpr const char* kFuzzyCaption = "&2.包括模糊匹配...";              // fuzzy matches too
constexpr const char* kFuzzyTitle = "预翻译";
constexpr const char* kFuzzyLabel = "模糊匹配的最低相似度 (%):";         // the least similarity
constexpr int kDefaultFuzzyPercent = 75;

}  // namespace

PretranslateUi::PretranslateUi(TMainForm& form, SuggestionsWiring& suggestions)
    : form_(form), suggestions_(suggestions) {
  mnPretranslate = new QMenu(QString::fromUtf8(kMenuCaption), form_.pmContext);
  mnPretranslate->setObjectName(QStringLiteral("mnPretranslate"));
  miPretranslate = mnPretranslate->addAction(QString::fromUtf8(kExactCaption));
  miPretranslate->setObjectName(QStringLiteral("miPretranslate"));
  miPretranslateFuzzy = mnPretranslate->addAction(QString::fromUtf8(kFuzzyCaption));
  miPretranslateFuzzy->setObjectName(QStringLiteral("miPretranslateFuzzy"));
  QAction* item = mnPretranslate->menuAction();
  // The last item, after the suggestions' one, which is put last whenever the menu opens.
  connect(form_.pmContext, &QMenu::aboutToShow, this, [this, item] {
    // removeAction() does not delete the action, so adding it again just moves it to the end. Qt
    // runs slots in the order they were connected: one connected later that also appends an item
    // would put it after this one.
    form_.pmContext->removeAction(item);
    form_.pmContext->addAction(item);
    item->setEnabled(!form_.Table().ReadOnly());
  });
  // RunHandler sits inside the slot, so a failure is shown before it can unwind through Qt's
  // signal code.
  connect(miPretranslate, &QAction::triggered, this, [this] { RunHandler([this] { Pretranslate(std::nullopt); }); });
  connect(miPretranslateFuzzy, &QAction::triggered, this, [this] { RunHandler([this] { PretranslateFuzzy(); }); });
}

void PretranslateUi::PretranslateFuzzy() {
  bool accepted = false;
  // From 1 to 99 in steps of 1. The number returned does not tell a cancel from an accepted
  // default, so the flag decides.
  const int percent = QInputDialog::getInt(&form_, QString::fromUtf8(kFuzzyTitle), QString::fromUtf8(kFuzzyLabel),
                                           kDefaultFuzzyPercent, 1, 99, 1, &accepted);
  if (!accepted) return;
  Pretranslate(percent);
}

void PretranslateUi::Pretranslate(std::optional<int> fuzzyPercent) {
  TResourceTable& table = form_.Table();
  // The menu is already disabled for a read-only table, but this method is public and can be
  // called without it.
  if (!table.IsOpen() || table.ReadOnly()) return;
  // Before the bulk step opens, so that the user's own edit does not become part of the fill and
  // is not taken back with it.
  form_.DBGrid->PostPendingEdit();
  const memory::TranslationMemory& memory = suggestions_.Memory();
  sources::SourceSession* sources = form_.Sources() ? &form_.Sources()->Session() : nullptr;
  memory::TableFills fills;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A destructor, so that the cursor comes back when the fill throws too. The guards end in
    // reverse order: the views resume first, then the history step closes, then the cursor is
    // restored.
    struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Optional because a form without a history has no session to open a step in; the fill then
    // runs without one.
    std::optional<journal::JournalSession::BulkGuard> step;
    if (form_.History()) step.emplace(form_.History()->Session().Bulk(journal::StepKind::Changes));
    SuspendedViews suspended(table);
    fills = memory::FillUntranslated(table, memory, memory::PretranslateOptions{fuzzyPercent, 0},
                                     [sources](const memory::Fill& fill) {
                                       if (sources && fill.kind == memory::MatchKind::Fuzzy) {
                                         sources->RecordNextEditAgainst(fill.matchedOriginal);
                                       }
                                     });
  }
  // The bracket stays open for the fuzzy count, given whenever a percentage was set, even if it is
  // 0. With 5 exact, 2 adapted, 3 fuzzy and 4 left: "Pretranslated 10 rows (5 exact, 2 adapted, 3
  // fuzzy to review), 4 left untranslated".
  QString note = QStringLiteral("Pretranslated %1 rows (%2 exact, %3 adapted")
                     .arg(fills.exact + fills.adapted + fills.fuzzy)
                     .arg(fills.exact)
                     .arg(fills.adapted);
  if (fuzzyPercent) note += QStringLiteral(", %1 fuzzy to review").arg(fills.fuzzy);
  note += QStringLiteral("), %1 left untranslated").arg(fills.left);
  if (fills.tooLong) note += QStringLiteral("; %1 fills too long for the field left out").arg(fills.tooLong);
  form_.StatusNote->setText(note);
}

}  // namespace editor
