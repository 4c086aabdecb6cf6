/*
 * Splits a filter cell's text into two operator-and-value rows, lets the user edit them in a modal
 * box and joins them into cell text again. The constructor fills the widgets from
 * SplitCustomFilter, and CellText reads the same widgets back through WriteCustomFilter, so the
 * widgets hold the only state between the two. Nothing is applied here, and CellText answers the
 * same way after OK and after Cancel, so it is for the caller to look at the dialog's result
 * first.
 */
#include "editor/ui/custom_filter_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/ui/qt_text.h"

namespace editor {
namespace {

// Captions are added in array order and the enumerator is used as the list index, so the caption
// array and CustomFilterOperator must keep the same order.
QComboBox* OperatorList(QWidget* parent, CustomFilterOperator chosen) {
  auto* list = new QComboBox(parent);
  for (std::string_view caption : kCustomFilterOperatorCaptions) {
    list->addItem(FromUtf8Caption(caption));
  }
  list->setCurrentIndex(static_cast<int>(chosen));
  list->setMinimumWidth(120);
  return list;
}

// A list without a selection reports -1; max lifts that to 0, the first operator, so the cast
// never sees a negative number.
CustomFilterRow RowOf(QComboBox* list, QLineEdit* value) {
  return CustomFilterRow{static_cast<CustomFilterOperator>(std::max(list->currentIndex(), 0)), FromQString(value->text())};
}

}  // namespace

CustomFilterDialog::CustomFilterDialog(const text::Text& cellText, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Custom filter"));
  setModal(true);
  const CustomFilter present = SplitCustomFilter(cellText);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Show records where:"), this));
  auto* rows = new QGridLayout;
  operator1 = OperatorList(this, present.first.op);
  value1 = new QLineEdit(ToQString(present.first.value), this);
  operator2 = OperatorList(this, present.second.op);
  value2 = new QLineEdit(ToQString(present.second.value), this);
  // Both radio buttons have the dialog as parent, which makes them exclusive: checking one
  // unchecks the other, and CellText needs to ask only orButton.
  andButton = new QRadioButton(QStringLiteral("&And"), this);
  orButton = new QRadioButton(QStringLiteral("&Or"), this);
  (present.join == FilterJoin::Or ? orButton : andButton)->setChecked(true);
  auto* join = new QHBoxLayout;
  join->addWidget(andButton);
  join->addWidget(orButton);
  join->addStretch();
  rows->addWidget(operator1, 0, 0);
  rows->addWidget(value1, 0, 1);
  rows->addLayout(join, 1, 0, 1, 2);
  rows->addWidget(operator2, 2, 0);
  rows->addWidget(value2, 2, 1);
  layout->addLayout(rows);
  layout->addWidget(new QLabel(QStringLiteral("Use '_' to represent any single character"), this));
  layout->addWidget(new QLabel(QStringLiteral("Use '%' to represent any series of characters"), this));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

text::Text CustomFilterDialog::CellText() const {
  CustomFilter filter;
  filter.first = RowOf(operator1, value1);
  filter.second = RowOf(operator2, value2);
  filter.join = orButton->isChecked() ? FilterJoin::Or : FilterJoin::And;
  return WriteCustomFilter(filter);
}

}  // namespace editor
