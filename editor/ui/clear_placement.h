// Where to put a window so that it leaves a part of the screen in view (the find
// dialog and the cell it has just found).
#pragma once

#include <QPoint>
#include <QRect>

namespace editor {

// The top-left for `window` (its frame, in screen coordinates) that clears
// `keepInView`: where it is when it covers none of it; else just below, above, right
// or left of it, whichever is the shortest move that keeps the window within
// `screen`; where it is when no such place fits.
QPoint PositionClearOf(const QRect& window, const QRect& keepInView, const QRect& screen);

}  // namespace editor
