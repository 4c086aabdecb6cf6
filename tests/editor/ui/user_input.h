// Input as a user gives it. A click goes to the window at a point, and Qt hands it to
// whatever widget lies there, which takes the focus as it would under a real mouse (a
// right click raises the context menu the same way). Keys go to the widget that has the
// focus, never straight to an inner widget, so that focus proxies, event filters and
// shortcuts take part as they do at a keyboard.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

class QComboBox;
class QMenu;
class QTableView;
class QWidget;

namespace editor::testing_support {

// The widget that keys go to: an open popup's, else the one with the keyboard focus;
// a test failure when there is none.
QWidget* Focus();

// What a window manager does when a popup or a dialog closes: the window it belonged
// to takes the activation, and with it the keyboard focus, back. (The offscreen
// platform of the window tests leaves that to the test.)
void ActivationBackTo(QWidget* widget);

// Clicks the point `at` of `widget` (its centre by default) through its window.
void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1),
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Scrolls the cell into view, as the wheel would, and clicks it.
void ClickCell(QTableView* grid, int row, int column, Qt::MouseButton button = Qt::LeftButton);

// A key, or each character of a text, to the widget that has the focus.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Type(const QString& text);

// Opens a combo box's list with a click on its arrow and clicks the entry.
void PickEntry(QComboBox* combo, int entry);
void PickEntry(QComboBox* combo, const QString& entry);

// Right-clicks the grid's cell and picks the context menu's item by its accelerator key.
void ContextMenuItem(QTableView* grid, int row, int column, QMenu* menu, int acceleratorKey);

// Runs `step` on the modal dialog or box that the next action opens, as soon as it is
// up (within five seconds, or the test fails).
void WhenDialogOpens(std::function<void(QWidget*)> step);

}  // namespace editor::testing_support
