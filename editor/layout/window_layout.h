// The window's layout between runs, in a file of its own beside the settings file
// (Parlivo.LAYOUT beside Parlivo.INI, whose two lines stay as they are): the
// window's size and place, whether it was maximised, the grid's column widths, and
// the text pane's height and whether it and its suggestions are shown.
//
// The file is plain text, one "key=value" line each, written whole and atomically:
//   window=120,80,1100,720
//   maximized=0
//   columns=90,120,380,380
//   pane-height=160
//   pane-shown=1
//   suggestions-shown=1
// Reading is tolerant: a missing file gives the defaults quietly; a damaged one
// (a value out of range, a line that is no "key=value", bytes that are no text, a
// file far too large, no regular file) gives the defaults for what could not be
// read and one clear message naming the file and the line; keys not known here
// are skipped, so that a later version's file reads. No Qt: the window converts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::layout {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct WindowLayout {
  std::optional<Rect> window;  // the normal (not maximised) geometry; none: the window's own default
  bool maximized = false;
  std::vector<int> columnWidths;  // in the grid's column order; empty: the defaults
  std::optional<int> paneHeight;  // none: the pane's default height
  bool paneShown = true;
  bool suggestionsShown = true;  // the translation memory's list beside the pane's texts
  bool operator==(const WindowLayout&) const = default;
};

struct LayoutRead {
  WindowLayout layout;
  std::string trouble;  // empty when all was read (or there was no file)
};

LayoutRead ReadLayout(const std::string& path);
// Replaces the file atomically; failures as platform::ReplaceFileAtomically.
void WriteLayout(const std::string& path, const WindowLayout& layout);

// A saved geometry put where it can be seen: kept when at least a quarter of it
// lies on one of `screens`' available areas, otherwise moved (and shrunk to fit)
// onto the first screen; kept as it is when there are no screens.
Rect PlaceOnScreen(Rect saved, const std::vector<Rect>& screens);

// Column widths for a grid `available` pixels wide: the room beyond the widths'
// sum (or missing from it) is shared among the `stretching` columns in proportion
// to their widths, none of them below `minimum`.
std::vector<int> StretchColumns(std::vector<int> widths, int available, const std::vector<std::size_t>& stretching,
                                int minimum = 40);

}  // namespace editor::layout
