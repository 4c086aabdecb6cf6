#include "editor/ui/resource_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include "editor/plain_text/stored_width.h"
#include "editor/ui/parlivo_application.h"
#include "platform/failures.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid_model.h"

namespace editor {
namespace {

// The Translated cell's editor: a plain line edit (the item views' own editor widens
// itself with its text, over the columns to its right; this one stays within its
// column and scrolls instead), with a counter at its right end of the bytes the
// text takes against the field's width, red while the text does not fit.
class TranslatedEditor : public QLineEdit {
 public:
  TranslatedEditor(std::size_t width, QWidget* parent) : QLineEdit(parent), width_(width) {
    setObjectName(QStringLiteral("TranslatedEditor"));
    setFrame(false);
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("FieldBytes"));
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counter_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QLineEdit::textChanged, this, [this] { ShowCount(); });
    ShowCount();
  }
  plain_text::WidthUse Fit() const { return plain_text::UseOfWidthByText(FromQString(text()), width_); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    PlaceCounter();
  }

 private:
  void ShowCount() {
    const plain_text::WidthUse fit = Fit();
    counter_->setText(ToQString(fit.Counter()));
    QPalette palette = counter_->palette();
    palette.setColor(QPalette::WindowText, fit.Fits() ? this->palette().color(QPalette::PlaceholderText) : QColor(Qt::red));
    counter_->setPalette(palette);
    PlaceCounter();
  }
  void PlaceCounter() {
    // Room for the widest count of this width, so the text never runs under it.
    const QString widest = ToQString(plain_text::WidthUse{width_ * 10, width_}.Counter());
    const int room = counter_->fontMetrics().horizontalAdvance(widest) + 6;
    counter_->setGeometry(width() - room, 0, room - 3, height());
    setTextMargins(0, 0, room, 0);
  }

  std::size_t width_;
  QLabel* counter_ = nullptr;
};

class TranslatedDelegate : public QStyledItemDelegate {
 public:
  TranslatedDelegate(TResourceTable& table, QObject* parent) : QStyledItemDelegate(parent), table_(table) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    std::size_t width = 250;
    try {
      width = table_.FieldWidth(table_.FieldIndex("Translated"));
    } catch (const std::exception&) {
    }
    return new TranslatedEditor(width, parent);
  }

 private:
  TResourceTable& table_;
};

}  // namespace

ResourceGrid::ResourceGrid(TResourceTable& table, ResourceGridModel& model, platform::MessageBoxes& boxes,
                           QWidget* parent)
    : QTableView(parent), table_(table), model_(model), boxes_(boxes) {
  setModel(&model_);
  setItemDelegateForColumn(ResourceGridModel::kTranslatedColumn, new TranslatedDelegate(table_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked);
  setSortingEnabled(false);
  setTabKeyNavigation(true);
  setShowGrid(true);
  setWordWrap(false);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSortIndicatorShown(false);
  // Uniform rows keep a grid of a million rows instant to scroll.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setFixedWidth(14);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->setSectionsClickable(false);
  connect(&model_, &ResourceGridModel::tableCurrentRowChanged, this, &ResourceGrid::FollowTable);
}

// Moves the grid's current cell to the table's row, keeping the column. It does nothing when the
// table is closed, has no current position, or stands on a row beyond the model's present row
// count.
void ResourceGrid::FollowTable() {
  std::optional<std::size_t> position = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
  if (!position || static_cast<int>(*position) >= model_.rowCount()) return;
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  QModelIndex target = model_.index(static_cast<int>(*position), column);
  if (target == currentIndex()) return;
  // Set around the selection change so that currentChanged does not send the move back to the
  // table.
  following_ = true;
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  following_ = false;
  scrollTo(target);
}

void ResourceGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // A text its field cannot take keeps its editor, and with it the current cell.
  if (!following_ && !model_.PassingOnTableChange() && previous.isValid() && current != previous) {
    auto* editor = dynamic_cast<TranslatedEditor*>(indexWidget(previous));
    if (editor && !editor->Fit().Fits()) {
      following_ = true;
      selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
      following_ = false;
      RefuseOpenEditor(editor);
      return;
    }
  }
  QTableView::currentChanged(current, previous);
  if (following_ || model_.PassingOnTableChange() || !current.isValid() || !table_.IsOpen()) return;
  const auto row = static_cast<std::size_t>(current.row());
  if (table_.CurrentPosition() == row) return;
  RunHandler([&] {
    try {
      if (outsideEditor_) outsideEditor_();
      table_.MoveToPosition(row);
    } catch (...) {
      // The table refused to leave its row (its pending edit did not post): stay with it.
      FollowTable();
      throw;
    }
  });
}

bool ResourceGrid::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString tip = index.isValid() ? model_.CellToolTip(index, TextCutOff(index)) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
  }
  return true;
}

bool ResourceGrid::TextCutOff(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.text = index.data(Qt::DisplayRole).toString();
  option.features |= QStyleOptionViewItem::HasDisplay;
  const QRect room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // The style leaves a margin on each side of the text within that room.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
  return option.fontMetrics.horizontalAdvance(option.text) > room.width() - 2 * margin;
}

QWidget* ResourceGrid::OpenEditor() const {
  if (state() != QAbstractItemView::EditingState) return nullptr;
  for (QLineEdit* line : viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A closed editor is hidden until it is deleted.
    if (dynamic_cast<TranslatedEditor*>(line) && !line->isHidden()) return line;
  }
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) editor = QApplication::focusWidget();
  return editor && editor != this ? editor : nullptr;
}

std::string ResourceGrid::OpenEditorRefusal() const {
  auto* editor = dynamic_cast<TranslatedEditor*>(OpenEditor());
  return editor && !editor->Fit().Fits() ? editor->Fit().Refusal() : std::string();
}

void ResourceGrid::RefuseOpenEditor(QWidget* editor) {
  editor->setFocus();
  RunHandler([&] { throw platform::EDatabaseError(dynamic_cast<TranslatedEditor&>(*editor).Fit().Refusal()); });
}

void ResourceGrid::commitData(QWidget* editor) {
  auto* translated = dynamic_cast<TranslatedEditor*>(editor);
  if (translated && !translated->Fit().Fits()) {
    refused_ = editor;
    return;
  }
  QTableView::commitData(editor);
}

void ResourceGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editor == refused_) {
    refused_ = nullptr;
    // Enter or Tab are answered; the focus going elsewhere just leaves the editor
    // open with its text, and what needs the edit next says why.
    if (hint != QAbstractItemDelegate::NoHint) {
      RefuseOpenEditor(editor);
    } else if (!editor->isActiveWindow()) {
      // The window lost the activation (to the refusal's box, another program): the
      // delegate hands the focus to the grid once this returns; it goes back to the
      // editor, for when the window is active again.
      QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
    }
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void ResourceGrid::CommitOpenEditor() {
  QWidget* editor = OpenEditor();
  if (!editor) return;
  const std::string refusal = OpenEditorRefusal();
  if (!refusal.empty()) {
    editor->setFocus();
    throw platform::EDatabaseError(refusal);
  }
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ResourceGrid::PostPendingEdit() {
  if (outsideEditor_) outsideEditor_();
  CommitOpenEditor();
  if (table_.IsOpen() && table_.State() != RowState::Browse) table_.PostRow();
}

void ResourceGrid::PostPendingEditAtClose() {
  if (QWidget* editor = OpenEditor()) {
    QTableView::commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  if (table_.IsOpen() && table_.State() != RowState::Browse) table_.PostRow();
}

void ResourceGrid::keyPressEvent(QKeyEvent* event) {
  RunHandler([&] { HandleKey(event); });
}

// The grid's own keys are tested before the base class sees the event, because with AnyKeyPressed
// an unhandled key may open a cell editor.
void ResourceGrid::HandleKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (ctrl && event->key() == Qt::Key_Delete) {
    ConfirmAndDelete();
    return;
  }
  if (ctrl && event->key() == Qt::Key_Apostrophe) {
    CopyFromRowAbove();
    return;
  }
  if (ctrl && event->key() == Qt::Key_F) {
    emit findRequested();
    return;
  }
  // Gives up the row's pending changes. The key stops here even when there is nothing to cancel.
  if (event->key() == Qt::Key_Escape) {
    if (table_.IsOpen() && table_.State() != RowState::Browse) table_.CancelRow();
    return;
  }
  // Ctrl+Delete has been dealt with above, so the Delete match covers the plain key. Returning
  // here also keeps the base class from doing its own copy and select-all.
  if (event->key() == Qt::Key_Insert || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
      event->matches(QKeySequence::Paste) || event->matches(QKeySequence::SelectAll) ||
      event->matches(QKeySequence::Delete)) {
    return;  // the grid adds no rows and has no clipboard keys of its own
  }
  QTableView::keyPressEvent(event);
}

void ResourceGrid::ConfirmAndDelete() {
  if (!table_.IsOpen() || table_.RowCount() <= 0) return;
  platform::MessageBoxRequest request;
  request.text = "Delete record?";
  request.title = "Confirm";
  request.icon = platform::MessageIcon::Question;
  request.buttons = platform::MessageButtons::OkCancel;
  request.defaultButton = platform::MessageResult::Ok;
  if (boxes_.Show(request) != platform::MessageResult::Ok) return;
  // Closed without a commit, so that the typed text is not written to the row about to be deleted.
  // This waits for the confirmation: after Cancel the editor is still open with its text.
  if (state() == QAbstractItemView::EditingState) {
    QWidget* editor = QApplication::focusWidget();
    if (editor && editor != this) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  }
  table_.DeleteRow();
}

// Copies the Translated value of the row above into the current row. If the top row in view is 5,
// the key does nothing on row 5, and on row 6 it copies from row 5.
void ResourceGrid::CopyFromRowAbove() {
  QModelIndex current = currentIndex();
  if (!current.isValid() || current.column() != ResourceGridModel::kTranslatedColumn) return;
  // Only a row shown above on the screen counts: nothing on the top row in view.
  int top = rowAt(0);
  // rowAt gives -1 when no row lies at the top edge, as in an empty grid.
  if (top < 0 || current.row() <= top) return;
  // Closing the editor first keeps its text from being committed later over the copied value.
  CommitOpenEditor();
  QVariant above = model_.data(model_.index(current.row() - 1, current.column()), Qt::EditRole);
  model_.setData(current, above, Qt::EditRole);
}

}  // namespace editor
