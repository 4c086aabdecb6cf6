#include "editor/ui/find_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "editor/ui/clear_placement.h"
#include "editor/ui/qt_text.h"

namespace editor {
namespace {

// The grid's rows as the search sees them: view positions, columns in their present order.
class GridRows : public FindRowSource {
 public:
  explicit GridRows(QTableView& grid) : grid_(grid) {}
  int RowCount() const override { return grid_.model()->rowCount(); }
  int ColumnCount() const override { return grid_.model()->columnCount(); }
  // The column is a visual position, so it is mapped to the model's logical column first. If the
  // user has dragged logical column 2 to the front, column 0 here reads model column 2.
  text::Text CellText(int row, int column) const override {
    int logical = grid_.horizontalHeader()->logicalIndex(column);
    return FromQString(grid_.model()->index(row, logical).data(Qt::EditRole).toString());
  }

 private:
  QTableView& grid_;
};

// Ids count up from 0 in caption order, and Options casts the checked id straight to the enum, so
// the captions must stand in the order of the enumerators.
QButtonGroup* RadioGroup(QWidget* parent, QBoxLayout* layout, const auto& captions) {
  auto* group = new QButtonGroup(parent);
  int id = 0;
  for (std::string_view caption : captions) {
    auto* button = new QRadioButton(FromUtf8Caption(caption), parent);
    group->addButton(button, id++);
    layout->addWidget(button);
  }
  return group;  // nothing is checked until the user picks
}

}  // namespace

FindDialog::FindDialog(QTableView& grid, FindHistory& history, QWidget* parent)
    : QDialog(parent), grid_(grid), history_(history), session_(history) {
  setWindowTitle(QString::fromUtf8("查找字符"));
  setModal(true);
  auto* layout = new QGridLayout(this);

  layout->addWidget(new QLabel(QString::fromUtf8("查找内容:"), this), 0, 0);
  whatBox = new QComboBox(this);
  whatBox->setEditable(true);
  whatBox->setInsertPolicy(QComboBox::NoInsert);
  for (const text::Text& searched : history_.Texts()) whatBox->addItem(ToQString(searched));
  whatBox->setCurrentIndex(-1);
  whatBox->setEditText(QString());
  whatBox->setMinimumWidth(220);
  layout->addWidget(whatBox, 0, 1);

  layout->addWidget(new QLabel(QString::fromUtf8("查找栏目:"), this), 1, 0);
  columnBox = new QComboBox(this);
  QHeaderView* header = grid_.horizontalHeader();
  // Filled in visual order, so that an index in this box is the same column number that GridRows
  // and GridCell use.
  for (int visual = 0; visual < header->count(); ++visual) {
    columnBox->addItem(grid_.model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString());
  }
  // This entry must stay last: Options recognises it by its position.
  columnBox->addItem(FromUtf8Caption(kFindAllColumnsCaption));
  // Starts on the column of the grid's current cell, or on the first column when there is none.
  int current = grid_.currentIndex().isValid() ? header->visualIndex(grid_.currentIndex().column()) : 0;
  columnBox->setCurrentIndex(current);
  layout->addWidget(columnBox, 1, 1);

  auto* matchBox = new QGroupBox(QString::fromUtf8("匹配方式："), this);
  auto* matchLayout = new QVBoxLayout(matchBox);
  matchGroup = RadioGroup(matchBox, matchLayout, kFindMatchCaptions);
  auto* directionBox = new QGroupBox(QString::fromUtf8("查找方向："), this);
  auto* directionLayout = new QVBoxLayout(directionBox);
  directionGroup = RadioGroup(directionBox, directionLayout, kFindDirectionCaptions);
  layout->addWidget(matchBox, 2, 0);
  layout->addWidget(directionBox, 2, 1);

  ignoreCaseBox = new QCheckBox(QString::fromUtf8("忽略大小写"), this);
  ignoreFormatBox = new QCheckBox(QString::fromUtf8("忽略格式"), this);
  ignoreFormatBox->setChecked(true);
  layout->addWidget(ignoreCaseBox, 3, 0);
  layout->addWidget(ignoreFormatBox, 3, 1);

  auto* buttons = new QHBoxLayout;
  findNextButton = new QPushButton(QString::fromUtf8("下一个&F"), this);
  findNextButton->setDefault(true);
  closeButton = new QPushButton(QString::fromUtf8("关闭"), this);
  buttons->addStretch();
  buttons->addWidget(findNextButton);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons, 4, 0, 1, 2);

  // The modifier keys are read at the moment of the click, so holding Ctrl reverses that one
  // search and leaves the chosen direction as it is.
  connect(findNextButton, &QPushButton::clicked, this,
          [this] { FindNext(QApplication::keyboardModifiers() & Qt::ControlModifier); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the widgets into search options. With 4 columns the box has 5 entries: index 4 becomes
// kFindAllColumns, while index 2 stays 2, the third column in visual order.
FindOptions FindDialog::Options() const {
  FindOptions options;
  options.what = FromQString(whatBox->currentText());
  options.column = columnBox->currentIndex() == columnBox->count() - 1 ? kFindAllColumns : columnBox->currentIndex();
  // checkedId is -1 while no button is checked; the match mode and the direction then keep the
  // defaults of FindOptions.
  if (matchGroup->checkedId() >= 0) options.match = static_cast<FindMatch>(matchGroup->checkedId());
  if (directionGroup->checkedId() >= 0) options.direction = static_cast<FindDirection>(directionGroup->checkedId());
  options.ignoreCase = ignoreCaseBox->isChecked();
  options.ignoreFormat = ignoreFormatBox->isChecked();
  return options;
}

bool FindDialog::FindNext(bool reverse) {
  GridRows rows(grid_);
  QModelIndex at = grid_.currentIndex();
  GridCell current{at.isValid() ? at.row() : -1, at.isValid() ? grid_.horizontalHeader()->visualIndex(at.column()) : -1};
  std::optional<GridCell> hit = session_.FindNext(rows, Options(), current, reverse);

  // The remembered texts, most recent first, with the text just searched kept in the box.
  const QString searched = whatBox->currentText();
  whatBox->clear();
  for (const text::Text& text : history_.Texts()) whatBox->addItem(ToQString(text));
  whatBox->setCurrentIndex(-1);
  whatBox->setEditText(searched);

  if (!hit) return false;
  int logical = grid_.horizontalHeader()->logicalIndex(hit->column);
  grid_.setCurrentIndex(grid_.model()->index(hit->row, logical));
  grid_.scrollTo(grid_.currentIndex());
  MoveClearOfCurrentCell();
  return true;
}

void FindDialog::MoveClearOfCurrentCell() {
  if (!screen()) return;
  const QRect cell = grid_.visualRect(grid_.currentIndex());
  const QRect onScreen(grid_.viewport()->mapToGlobal(cell.topLeft()), cell.size());
  const QPoint at = PositionClearOf(frameGeometry(), onScreen, screen()->availableGeometry());
  if (at != frameGeometry().topLeft()) move(at);
}

}  // namespace editor
