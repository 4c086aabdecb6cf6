#include "user_input.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace editor::testing_support {

QWidget* Focus() {
  // An open popup (a list, a menu) takes every key, as Qt hands them to it.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  QWidget* focus = QApplication::focusWidget();
  if (!focus) ADD_FAILURE() << "no widget has the keyboard focus";
  return focus;
}

namespace {

// Waits until the window is active and a widget of it holds the focus: activation and
// focus arrive as separate events, the focus last.
bool WaitForFocusIn(QWidget* window) {
  return QTest::qWaitForWindowActive(window) && QTest::qWaitFor([window] {
           QWidget* focus = QApplication::focusWidget();
           return focus && focus->window() == window;
         });
}

}  // namespace

void ActivationBackTo(QWidget* widget) {
  QWidget* window = widget->window();
  if (QApplication::activeWindow() != window) window->activateWindow();
  EXPECT_TRUE(WaitForFocusIn(window)) << "the window did not take the focus back";
}

void Click(QWidget* widget, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  ASSERT_NE(window, nullptr) << "the widget's window is not shown";
  QTest::mouseClick(window, button, modifiers, widget->mapTo(top, at));
  QCoreApplication::processEvents();
}

void ClickCell(QTableView* grid, int row, int column, Qt::MouseButton button) {
  const QModelIndex cell = grid->model()->index(row, column);
  grid->scrollTo(cell);
  Click(grid->viewport(), button, grid->visualRect(cell).center());
}

void Key(int key, Qt::KeyboardModifiers modifiers) {
  if (QWidget* focus = Focus()) QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
  QCoreApplication::processEvents();  // editors commit through queued calls
}

void Type(const QString& text) {
  for (QChar c : text) {
    QWidget* focus = Focus();
    if (!focus) return;
    if (c.unicode() < 0x80) {
      QTest::keyClicks(focus, QString(c));
      continue;
    }
    // A character no key of the test's keyboard has comes as the text of a key
    // without a key code, as an input method or a compose key hands it over.
    QTest::sendKeyEvent(QTest::Press, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  QCoreApplication::processEvents();
}

void PickEntry(QComboBox* combo, int entry) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  const QRect arrow =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
  Click(combo, Qt::LeftButton, arrow.center());
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(list->isVisible()) << "the list did not open";
  const QModelIndex index = list->model()->index(entry, combo->modelColumn());
  list->scrollTo(index);  // as the wheel would, in a list longer than its window
  const QRect item = list->visualRect(index);
  // The list ignores a release that comes right after it opened, unless the pointer moved.
  QWidget* top = list->viewport()->window();
  QTest::mouseMove(top->windowHandle(), list->viewport()->mapTo(top, item.center()));
  Click(list->viewport(), Qt::LeftButton, item.center());
  // The list flashes the picked entry before it closes; a click meanwhile would only close it.
  EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 2000)) << "the list did not close";
  ActivationBackTo(combo);
}

void PickEntry(QComboBox* combo, const QString& entry) {
  const int index = combo->findText(entry);
  ASSERT_GE(index, 0) << entry.toStdString();
  PickEntry(combo, index);
}

void ContextMenuItem(QTableView* grid, int row, int column, QMenu* menu, int acceleratorKey) {
  ClickCell(grid, row, column, Qt::RightButton);
  ASSERT_TRUE(menu->isVisible()) << "the context menu did not open";
  Key(acceleratorKey);
}


void WhenDialogOpens(std::function<void(QWidget*)> step) {
  auto* timer = new QTimer;
  const QDeadlineTimer deadline(5000);
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, step] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog && !deadline.hasExpired()) return;
    timer->stop();
    timer->deleteLater();
    if (!dialog) {
      ADD_FAILURE() << "no dialog opened";
      return;
    }
    // Keys go where the focus is, so the dialog must have taken it first.
    EXPECT_TRUE(WaitForFocusIn(dialog)) << "the dialog did not take the focus";
    QPointer<QWidget> open(dialog);
    step(dialog);
    // A step that failed half-way must not leave the test waiting on the dialog.
    if (open && open->isVisible() && QApplication::activeModalWidget() == open) {
      ADD_FAILURE() << "the dialog is still open after the step";
      if (auto* modal = qobject_cast<QDialog*>(open.data())) modal->reject();
    }
  });
  timer->start(5);
}

}  // namespace editor::testing_support
