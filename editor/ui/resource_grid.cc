#include "editor/ui/resource_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QValidator>

#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid_model.h"

namespace editor {
namespace {

// Refuses input whose Text would exceed the field's width in bytes.
class TextWidthValidator : public QValidator {
 public:
  TextWidthValidator(std::size_t width, QObject* parent) : QValidator(parent), width_(width) {}
  State validate(QString& input, int&) const override {
    return FromQString(input).size() <= width_ ? Acceptable : Invalid;
  }

 private:
  std::size_t width_;
};

class TranslatedDelegate : public QStyledItemDelegate {
 public:
  TranslatedDelegate(TResourceTable& table, QObject* parent) : QStyledItemDelegate(parent), table_(table) {}
  // A plain line edit: the item views' own editor widens itself with its text, over
  // the columns to its right; this one stays within its column and scrolls instead.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    std::size_t width = 250;
    try {
      width = table_.FieldWidth(table_.FieldIndex("Translated"));
    } catch (const std::exception&) {
    }
    line->setValidator(new TextWidthValidator(width, line));
    return line;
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

void ResourceGrid::FollowTable() {
  std::optional<std::size_t> position = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
  if (!position || static_cast<int>(*position) >= model_.rowCount()) return;
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  QModelIndex target = model_.index(static_cast<int>(*position), column);
  if (target == currentIndex()) return;
  following_ = true;
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  following_ = false;
  scrollTo(target);
}

void ResourceGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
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

void ResourceGrid::CommitOpenEditor() {
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) editor = QApplication::focusWidget();
  if (editor && editor != this) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void ResourceGrid::PostPendingEdit() {
  if (outsideEditor_) outsideEditor_();
  CommitOpenEditor();
  if (table_.IsOpen() && table_.State() != RowState::Browse) table_.PostRow();
}

void ResourceGrid::keyPressEvent(QKeyEvent* event) {
  RunHandler([&] { HandleKey(event); });
}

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
  if (event->key() == Qt::Key_Escape) {
    if (table_.IsOpen() && table_.State() != RowState::Browse) table_.CancelRow();
    return;
  }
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
  if (state() == QAbstractItemView::EditingState) {
    QWidget* editor = QApplication::focusWidget();
    if (editor && editor != this) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  }
  table_.DeleteRow();
}

void ResourceGrid::CopyFromRowAbove() {
  QModelIndex current = currentIndex();
  if (!current.isValid() || current.column() != ResourceGridModel::kTranslatedColumn) return;
  // Only a row shown above on the screen counts: nothing on the top row in view.
  int top = rowAt(0);
  if (top < 0 || current.row() <= top) return;
  CommitOpenEditor();
  QVariant above = model_.data(model_.index(current.row() - 1, current.column()), Qt::EditRole);
  model_.setData(current, above, Qt::EditRole);
}

}  // namespace editor
