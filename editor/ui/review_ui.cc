/*
 * Connects the review of translations to the window's status panels, grid cells, context menu and
 * keys. A change reported by the review reaches Show, which refills the panels, while the grid
 * asks for marks and tooltips through a callback set on the model. FollowTyping passes text on
 * while it is still being typed, before the table has it. Commands post the open edit first, so
 * they work on what the user sees. The constructor must build the panels before it sets the change
 * callback, since Show writes to them.
 */
#include "editor/ui/review_ui.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <utility>

#include "editor/table/stored_text.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/resource_grid_model.h"
#include "editor/ui/review_marks.h"

namespace editor {
namespace {

constexpr const char* kRowsToReviewCaption = "&3.只显示有问题的行";  // show only the rows with findings

QString ProgressCaption(const checks::Progress& progress) {
  return QString::fromUtf8(checks::ProgressText(progress).c_str());
}

}  // namespace

ReviewUi::ReviewUi(TMainForm& form, ResourceGridModel& model)
    : form_(form), model_(model), review_(form.Table()) {
  BuildStatusPanels();
  BuildMenuItem();
  BuildKeys();
  // The model asks this for decorations and tooltips; empty findings become no value, so that no
  // tooltip is offered.
  model_.SetTranslatedCellNotes([this](std::size_t position, int role) -> QVariant {
    if (role == Qt::DecorationRole) return FindingMark(review_.SummaryAt(position));
    const QString lines = FindingLines(review_.FindingsAt(position));
    return lines.isEmpty() ? QVariant() : QVariant(lines);
  });
  // The grid creates its cell editors as needed, so they are noticed by the focus reaching them.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowTyping(now); });
  review_.SetOnChange([this] { Show(); });
}

// Both callbacks capture this object, and the model and the review could otherwise call them while
// it is being taken apart. The members are destroyed after this body, so review_ can still be used
// here.
ReviewUi::~ReviewUi() {
  review_.SetOnChange(nullptr);
  model_.SetTranslatedCellNotes(nullptr);
}

void ReviewUi::BuildStatusPanels() {
  StatusPanel3 = new QLabel(&form_);
  StatusPanel3->setObjectName(QStringLiteral("StatusPanel3"));
  // Wide enough for a language's few thousand strings, so that the panel does not
  // jump as the counts change; larger counts widen it.
  StatusPanel3->setMinimumWidth(StatusPanel3->fontMetrics().horizontalAdvance(
      ProgressCaption({9999, 9999, 0, 99, 99})));
  StatusFindings = new QLabel(&form_);
  StatusFindings->setObjectName(QStringLiteral("StatusFindings"));
  // Takes what room is left and cuts its text there; the tooltip has it whole.
  StatusFindings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  form_.statusBar()->addWidget(StatusPanel3);
  // The stretch of 1 gives the findings the width that the progress panel leaves.
  form_.statusBar()->addWidget(StatusFindings, 1);
}

void ReviewUi::BuildMenuItem() {
  miRowsToReview = form_.pmContext->addAction(QString::fromUtf8(kRowsToReviewCaption));
  miRowsToReview->setObjectName(QStringLiteral("miRowsToReview"));
  miRowsToReview->setCheckable(true);
  // The table's own filter writers (import, export, "<All>") may have lifted the
  // condition: the mark shows what the table does.
  connect(form_.pmContext, &QMenu::aboutToShow, this,
          [this] { miRowsToReview->setChecked(form_.Table().HasRowCondition()); });
  connect(miRowsToReview, &QAction::triggered, this, [this] { RunHandler([this] { miRowsToReviewClick(); }); });
}

void ReviewUi::BuildKeys() {
  const struct {
    QKeySequence keys;
    bool forward;
    checks::ReviewStop stop;
  } keys[] = {
      {QKeySequence(Qt::Key_F8), true, checks::ReviewStop::AnyFinding},
      {QKeySequence(Qt::SHIFT | Qt::Key_F8), false, checks::ReviewStop::AnyFinding},
      {QKeySequence(Qt::CTRL | Qt::Key_F8), true, checks::ReviewStop::Untranslated},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8), false, checks::ReviewStop::Untranslated},
  };
  for (const auto& key : keys) {
    // The shortcut belongs to the grid and its children, so it also works while a cell editor has
    // the focus, but not from the window's other fields.
    auto* shortcut = new QShortcut(key.keys, form_.DBGrid, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this, forward = key.forward, stop = key.stop] { RunHandler([&] { JumpToReview(forward, stop); }); });
  }
}

void ReviewUi::miRowsToReviewClick() {
  TResourceTable& table = form_.Table();
  // Posting comes before the filter changes, as the condition may hide the row being edited. A
  // text that does not fit raises an error here and leaves the condition as it was.
  form_.DBGrid->PostPendingEdit();
  table.SetRowCondition(table.HasRowCondition() ? nullptr : review_.RowsToReview());
  // A checkable action flips its own mark before it reports the click, so the mark is set again
  // from what the table now holds.
  miRowsToReview->setChecked(table.HasRowCondition());
}

void ReviewUi::LiftRowsToReview() {
  form_.Table().SetRowCondition(nullptr);
  miRowsToReview->setChecked(false);
}

void ReviewUi::JumpToReview(bool forward, checks::ReviewStop stop) {
  // What is typed counts: the row is posted before the search, as any move posts it.
  form_.DBGrid->PostPendingEdit();
  const std::optional<std::size_t> target = review_.NextToReview(forward, stop);
  // Nothing to stop at leaves the current row where it is, though its edit has been posted.
  if (!target) return;
  const QModelIndex index = model_.index(static_cast<int>(*target), ResourceGridModel::kTranslatedColumn);
  // Moving the grid also moves the table, so the table is not moved separately here.
  form_.DBGrid->setCurrentIndex(index);
  form_.DBGrid->scrollTo(index);
}

// Called with the widget that gains the focus, which is null when the application loses it. A line
// edit counts only when it lies inside the grid's viewport and the current column is Translated;
// the filter and search fields elsewhere therefore do not count as typing.
void ReviewUi::FollowTyping(QWidget* now) {
  auto* editor = qobject_cast<QLineEdit*>(now);
  const bool inTranslatedCell = editor && form_.DBGrid->viewport()->isAncestorOf(editor) &&
                                form_.DBGrid->currentIndex().column() == ResourceGridModel::kTranslatedColumn;
  if (!inTranslatedCell) {
    if (typingIn_ && now != typingIn_) {
      // The typed text no longer stands for the row once the focus has gone, so the review and the
      // listener are both told that typing ended, and the checks go back to the table's text.
      typingIn_ = nullptr;
      review_.SetTyped(std::nullopt);
      if (onCellTyped_) onCellTyped_(std::nullopt);
    }
    return;
  }
  if (editor == typingIn_) return;
  typingIn_ = editor;
  // textEdited reports the user's changes and not a text set by code, so filling the editor when
  // it opens does not count as typing.
  connect(editor, &QLineEdit::textEdited, this, [this, editor](const QString& typed) {
    // An editor that is no longer followed may still send changes; they must not replace the text
    // of the one that is.
    if (editor != typingIn_) return;
    // The review and the listener get the stored form, the same form the table's rows are compared
    // in.
    std::string stored = TextToStored(FromQString(typed));
    review_.SetTyped(stored);
    if (onCellTyped_) onCellTyped_(stored);
  });
}

ReviewUi::HeldPanels::~HeldPanels() {
  // The count drops first and waiting_ is cleared only at zero. With two holders and one change,
  // the first to end takes holds_ from 2 to 1 and returns with waiting_ still set; the second
  // reaches 0 and shows the panels once.
  if (--ui_.holds_ > 0 || !std::exchange(ui_.waiting_, false)) return;
  // An exception leaving a destructor would end the program, so a failed showing is dropped here.
  try {
    ui_.Show();
  } catch (const std::exception&) {
    // Out of memory counting: the panels show what they showed until the next change.
  }
}

// Any number of calls during a hold leave one waiting mark, so they cost one count of the rows at
// the end.
void ReviewUi::Show() {
  if (holds_ > 0) {
    waiting_ = true;
    return;
  }
  StatusPanel3->setText(ProgressCaption(review_.ViewProgress()));
  const checks::Progress all = review_.TableProgress();
  StatusPanel3->setToolTip(QStringLiteral("Rows in view. The whole table: ") + ProgressCaption(all) +
                           QStringLiteral(", %1 untranslated").arg(all.untranslated));
  const checks::Findings findings = review_.CurrentFindings();
  StatusFindings->setText(FindingSummary(findings));
  StatusFindings->setToolTip(FindingLines(findings));
}

}  // namespace editor
