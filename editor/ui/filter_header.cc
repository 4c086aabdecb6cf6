#include "editor/ui/filter_header.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "editor/filter_row/filter_dropdown.h"
#include "editor/ui/qt_text.h"

namespace editor {

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(true);
  setSectionsClickable(false);
  // One resized or moved section shifts its neighbours too, so all cells are placed again rather
  // than just the one named by the signal.
  connect(this, &QHeaderView::sectionResized, this, [this] { PlaceCells(); });
  connect(this, &QHeaderView::sectionMoved, this, [this] { PlaceCells(); });
}

void FilterHeader::CreateCells(int count) {
  for (QComboBox* cell : cells_) delete cell;
  cells_.clear();
  texts_.assign(static_cast<std::size_t>(count), QString());
  for (int i = 0; i < count; ++i) {
    auto* cell = new QComboBox(this);
    cell->setObjectName(QStringLiteral("FilterCell%1").arg(i));
    cell->setEditable(true);
    cell->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view caption : kFilterDropDownCaptions) cell->addItem(FromUtf8Caption(caption));
    cell->setCurrentIndex(-1);
    cell->setEditText(QString());
    // The combo box holds the focus and hands keys to its line edit by a direct call,
    // past any filter on the line edit: Enter is watched for on the combo box itself.
    cell->installEventFilter(this);
    cell->lineEdit()->installEventFilter(this);
    connect(cell->lineEdit(), &QLineEdit::textEdited, this,
            [this, i](const QString& typed) { texts_[static_cast<std::size_t>(i)] = typed; });
    connect(cell, qOverload<int>(&QComboBox::activated), this, [this, i](int entry) {
      // The list's caption does not stay in the cell: the entry's effect decides.
      SetCellText(i, texts_[static_cast<std::size_t>(i)]);
      emit entryPicked(i, entry);
    });
    cells_.push_back(cell);
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget())) {
    // The cells follow the titles when the grid scrolls sideways.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceCells(); });
  }
  updateGeometries();
}

QString FilterHeader::CellText(int logicalIndex) const { return texts_[static_cast<std::size_t>(logicalIndex)]; }

void FilterHeader::SetCellText(int logicalIndex, const QString& text) {
  texts_[static_cast<std::size_t>(logicalIndex)] = text;
  QComboBox* cell = Cell(logicalIndex);
  cell->setCurrentIndex(-1);
  cell->setEditText(text);
}

void FilterHeader::ClearCells() {
  for (int i = 0; i < CellCount(); ++i) SetCellText(i, QString());
}

// The font's height plus 8 pixels: a font 16 pixels high gives cells of 24.
int FilterHeader::CellHeight() const { return fontMetrics().height() + 8; }

// The view takes the header's height from this hint, so the cell row is added to the height of the
// titles; without it the margin would eat into them.
QSize FilterHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(size.height() + CellHeight());
  return size;
}

void FilterHeader::updateGeometries() {
  // The titles keep the top; the cells stand in the margin below them.
  setViewportMargins(0, 0, 0, cells_.empty() ? 0 : CellHeight());
  QHeaderView::updateGeometries();
  PlaceCells();
}

// The viewport excludes the bottom margin, so its height is the y position of the first pixel
// below the titles. The left margin is 0, so a section's viewport position also serves as x in the
// header, which is the cells' parent.
void FilterHeader::PlaceCells() {
  const int top = viewport()->height();
  for (int i = 0; i < CellCount(); ++i) {
    QComboBox* cell = Cell(i);
    if (isSectionHidden(i)) {
      cell->hide();
      continue;
    }
    cell->setGeometry(sectionViewportPosition(i), top, sectionSize(i), CellHeight());
    cell->show();
  }
}

bool FilterHeader::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      for (int i = 0; i < CellCount(); ++i) {
        if (Cell(i) == watched || Cell(i)->lineEdit() == watched) {
          emit applyRequested(i);
          return true;
        }
      }
    }
  }
  return QHeaderView::eventFilter(watched, event);
}

}  // namespace editor
