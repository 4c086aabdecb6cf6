// The grid's column titles with the filter row under them: one filter cell per
// column, following the columns' widths, moves and horizontal scrolling. A cell is an
// editable combo box holding a condition and a drop-down list of five entries; Enter
// in a cell asks for the whole row to be applied.
#pragma once

#include <QHeaderView>
#include <vector>

class QComboBox;

namespace editor {

class FilterHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit FilterHeader(QWidget* parent = nullptr);

  // Makes one cell per section of the model; called when the columns are known.
  void CreateCells(int count);
  int CellCount() const { return static_cast<int>(cells_.size()); }
  QComboBox* Cell(int logicalIndex) const { return cells_[static_cast<std::size_t>(logicalIndex)]; }
  // The condition in a cell: what was typed or set, never a drop-down caption.
  QString CellText(int logicalIndex) const;
  void SetCellText(int logicalIndex, const QString& text);
  // Empties every cell; applies nothing.
  void ClearCells();

  QSize sizeHint() const override;

 signals:
  // Enter was pressed in a cell.
  void applyRequested(int logicalIndex);
  // A drop-down entry was picked in a cell (its index in kFilterDropDownCaptions).
  void entryPicked(int logicalIndex, int entry);

 protected:
  void updateGeometries() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceCells();
  int CellHeight() const;

  std::vector<QComboBox*> cells_;
  std::vector<QString> texts_;  // each cell's condition; a picked entry never replaces it
};

}  // namespace editor
