#include "editor/ui/clear_placement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace editor {
namespace {

constexpr int kGap = 8;  // between the window and what it leaves in view

int Clamp(int value, int low, int high) { return high < low ? low : std::clamp(value, low, high); }

}  // namespace

QPoint PositionClearOf(const QRect& window, const QRect& keepInView, const QRect& screen) {
  if (!window.intersects(keepInView)) return window.topLeft();
  const int x = Clamp(window.x(), screen.left(), screen.right() - window.width() + 1);
  const int y = Clamp(window.y(), screen.top(), screen.bottom() - window.height() + 1);
  const QPoint candidates[] = {
      {x, keepInView.bottom() + 1 + kGap},                 // below
      {x, keepInView.top() - kGap - window.height()},      // above
      {keepInView.right() + 1 + kGap, y},                  // right
      {keepInView.left() - kGap - window.width(), y},      // left
  };
  QPoint best = window.topLeft();
  int shortest = std::numeric_limits<int>::max();
  for (const QPoint& at : candidates) {
    const QRect placed(at, window.size());
    if (!screen.contains(placed) || placed.intersects(keepInView)) continue;
    const int distance = std::abs(at.x() - window.x()) + std::abs(at.y() - window.y());
    if (distance < shortest) {
      shortest = distance;
      best = at;
    }
  }
  return best;
}

}  // namespace editor
