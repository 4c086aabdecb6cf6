// Where the find dialog goes so that it leaves the found cell in view.
#include "editor/ui/clear_placement.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

// Feeds pairs of window and cell rectangles to PositionClearOf on one 1000 by 800 screen and
// compares the corner it returns, then checks each moved window again by its geometry.
TEST(PositionClearOf, MovesTheShortestWayThatFitsTheScreen) {
  const QRect screen(0, 0, 1000, 800);
  const struct {
    const char* name;
    QRect window, cell;
    // A moved window keeps 8 pixels from the cell: below is 110 + 20 + 8 = 138, above is 280 - 8 -
    // 200 = 72.
    QPoint expected;
  } cases[] = {
      {"not covering: stays", {100, 100, 300, 200}, {500, 500, 80, 20}, {100, 100}},
      {"cell under the top edge: below it", {100, 100, 300, 200}, {150, 110, 80, 20}, {100, 138}},
      {"cell under the bottom edge: above it", {100, 100, 300, 200}, {150, 280, 80, 20}, {100, 72}},
      {"no room below or above: to the right", {0, 0, 300, 800}, {100, 390, 80, 20}, {188, 0}},
      {"no room below, above, right: to the left", {700, 0, 300, 800}, {650, 390, 80, 20}, {342, 0}},
      {"off the screen's edge: pulled in", {-50, 100, 300, 200}, {10, 150, 80, 20}, {0, 178}},
      {"no place fits: stays", {0, 0, 1000, 800}, {0, 0, 1000, 800}, {0, 0}},
  };
  for (const auto& c : cases) {
    const QPoint at = PositionClearOf(c.window, c.cell, screen);
    EXPECT_EQ(at, c.expected) << c.name << ": " << at.x() << "," << at.y();
    // The row where no place fits still covers the cell at its old corner, so the checks below
    // take only windows that moved.
    if (c.window.intersects(c.cell) && at != c.window.topLeft()) {
      EXPECT_FALSE(QRect(at, c.window.size()).intersects(c.cell)) << c.name;
      EXPECT_TRUE(screen.contains(QRect(at, c.window.size()))) << c.name;
    }
  }
}

}  // namespace
}  // namespace editor
