// The "Custom filter" dialog: two condition rows (an operator list and a value box),
// joined by "&And" or "&Or", opening with a column's present condition split over the
// rows; "OK" gives the cell text the rows write.
#pragma once

#include <QDialog>

#include "editor/filter_row/custom_filter_operators.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace editor {

class CustomFilterDialog : public QDialog {
  Q_OBJECT

 public:
  CustomFilterDialog(const text::Text& cellText, QWidget* parent = nullptr);

  // What the rows write into the column's filter cell.
  text::Text CellText() const;

  QComboBox* operator1 = nullptr;
  QLineEdit* value1 = nullptr;
  QComboBox* operator2 = nullptr;
  QLineEdit* value2 = nullptr;
  QRadioButton* andButton = nullptr;
  QRadioButton* orButton = nullptr;
};

}  // namespace editor
