/*
 * Moves the window's geometry, column widths and pane state between the widgets and a file.
 * Restore() reads the file into read_ and applies it; the two Connect calls apply their share of
 * the same read_, so they belong after it. Current() gathers the values back from the widgets,
 * taking read_ for what is not connected, and Save() writes that. In between, the event filter
 * keeps the column widths in step with the window's width, with laidForWidth_ as the width they
 * were last laid out for.
 */
#include "editor/ui/layout_wiring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <iostream>
#include <numeric>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/resource_grid_model.h"

namespace editor {
namespace {

constexpr int kNarrowest = 20, kWidest = 20000;  // a restored column's width, in pixels

// Original and Translated, which take the room a wider window gives.
const std::vector<std::size_t> kStretching = {ResourceGridModel::kTranslatedColumn - 1,
                                              ResourceGridModel::kTranslatedColumn};

// The available area leaves out task bars and docks, so a window placed by it does not end up
// behind them.
std::vector<layout::Rect> Screens() {
  std::vector<layout::Rect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return screens;
}

int Sum(const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

}  // namespace

LayoutWiring::LayoutWiring(TMainForm& form, std::string path) : form_(form), path_(std::move(path)) {
  // The first resize is measured against this width, so it must be the one the columns were built
  // for.
  laidForWidth_ = form_.width();
  form_.installEventFilter(this);
}

LayoutWiring::~LayoutWiring() { form_.removeEventFilter(this); }

std::vector<int> LayoutWiring::ColumnWidths() const {
  std::vector<int> widths;
  for (int column = 0; column < ResourceGridModel::kColumnCount; ++column) {
    widths.push_back(form_.DBGrid->columnWidth(column));
  }
  return widths;
}

void LayoutWiring::SetColumnWidths(const std::vector<int>& widths) {
  for (int column = 0; column < ResourceGridModel::kColumnCount; ++column) {
    form_.DBGrid->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
}

void LayoutWiring::Restore() {
  const layout::LayoutRead read = layout::ReadLayout(path_);
  // Kept after it is applied: the Connect calls and Current() still read from it.
  read_ = read.layout;
  if (!read.trouble.empty()) {
    const QString trouble = ToQString(read.trouble);
    // Added after a note that is already there, so neither message hides the other.
    const QString before = form_.StatusNote->text();
    form_.StatusNote->setText(before.isEmpty() ? trouble : before + QStringLiteral(" · ") + trouble);
    form_.StatusNote->setToolTip(form_.StatusNote->text());
  }
  if (read_.window) {
    const layout::Rect placed = layout::PlaceOnScreen(*read_.window, Screens());
    form_.move(placed.x, placed.y);
    form_.resize(placed.width, placed.height);
  }
  // A list of any other length, an empty one included, is dropped whole: SetColumnWidths indexes
  // it by column and would read past the end of a shorter one.
  if (read_.columnWidths.size() == static_cast<std::size_t>(ResourceGridModel::kColumnCount)) {
    // A column narrowed to nothing could not be found again to widen it.
    std::vector<int> widths = read_.columnWidths;
    // A saved 0 becomes 20 and a saved 50000 becomes 20000.
    for (int& width : widths) width = std::clamp(width, kNarrowest, kWidest);
    SetColumnWidths(widths);
  }
  // The widths are those of the normal window; a maximised one stretches them as it shows.
  laidForWidth_ = form_.width();
  if (read_.maximized) form_.setWindowState(form_.windowState() | Qt::WindowMaximized);
  // Without a pane yet, ConnectPane does this later, so both orders work.
  if (pane_) pane_->restore(read_.paneHeight, read_.paneShown);
}

void LayoutWiring::ConnectPane(PaneLayoutHooks pane) {
  pane_ = std::move(pane);
  pane_->restore(read_.paneHeight, read_.paneShown);
}

// Unlike the pane's hooks, `restore` is not kept: a Restore() that ran after this call would not
// reach the suggestions.
void LayoutWiring::ConnectSuggestions(std::function<bool()> shown, std::function<void(bool)> restore) {
  suggestionsShown_ = std::move(shown);
  restore(read_.suggestionsShown);
}

bool LayoutWiring::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::Resize) {
    const int width = static_cast<QResizeEvent*>(event)->size().width();
    // Only the difference goes to the columns: from 1000 to 1100 pixels, columns that add up to
    // 900 are stretched to 1000. A change of height alone leaves them as they are, and so does the
    // resize event Qt delivers when the window first shows at the width Restore() recorded.
    if (width != laidForWidth_ && laidForWidth_ > 0) {
      const std::vector<int> widths = ColumnWidths();
      SetColumnWidths(layout::StretchColumns(widths, Sum(widths) + width - laidForWidth_, kStretching));
    }
    laidForWidth_ = width;
  }
  return false;
}

layout::WindowLayout LayoutWiring::Current() const {
  layout::WindowLayout now;
  now.maximized = form_.isMaximized();
  now.columnWidths = ColumnWidths();
  if (now.maximized) {
    // The normal geometry is the client area's; the place is saved as the frame's.
    const QRect normal = form_.normalGeometry();
    // The frame's thickness, left and top. With 8 and 31, a normal client area at (108, 131) is
    // saved as (100, 100), which is what move() in Restore() expects.
    const QPoint frame = form_.geometry().topLeft() - form_.pos();
    now.window = layout::Rect{normal.x() - frame.x(), normal.y() - frame.y(), normal.width(), normal.height()};
    // The widths as the normal window lays them out.
    now.columnWidths = layout::StretchColumns(now.columnWidths, Sum(now.columnWidths) - (form_.width() - normal.width()),
                                              kStretching);
  } else {
    now.window = layout::Rect{form_.x(), form_.y(), form_.width(), form_.height()};
  }
  if (pane_) {
    now.paneHeight = pane_->height();
    now.paneShown = pane_->shown();
  } else {
    now.paneHeight = read_.paneHeight;
    now.paneShown = read_.paneShown;
  }
  now.suggestionsShown = suggestionsShown_ ? suggestionsShown_() : read_.suggestionsShown;
  return now;
}

void LayoutWiring::Save() noexcept {
  try {
    // Current() is called inside the try as well, since an exception that left a noexcept function
    // would end the process.
    layout::WriteLayout(path_, Current());
  } catch (const std::exception& failure) {
    std::cerr << "Parlivo: the window's layout was not saved: " << failure.what() << '\n';
  } catch (...) {
    std::cerr << "Parlivo: the window's layout was not saved\n";
  }
}

}  // namespace editor
