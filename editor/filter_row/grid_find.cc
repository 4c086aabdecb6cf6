/*
 * Compares cell texts with the wanted text and walks the grid to the first match. FindMatches
 * tests one text and FindFromCell scans from a start cell; both go through Matcher, so they agree
 * on match mode and letter case.
 */
#include "editor/filter_row/grid_find.h"

#include <string>

#include "text/case_fold.h"

namespace editor {
namespace {

std::u16string Comparable(std::string_view text, bool ignoreCase) {
  return ignoreCase ? text::FoldCase(text) : text::ToUtf16(text);
}

// Converts the wanted text once, so a scan converts just the cell texts. It holds a reference to
// the options, which must outlive it.
class Matcher {
 public:
  explicit Matcher(const FindOptions& options)
      : wanted_(Comparable(options.what, options.ignoreCase)), options_(options) {}

  bool operator()(std::string_view cellText) const {
    const std::u16string cell = Comparable(cellText, options_.ignoreCase);
    switch (options_.match) {
      case FindMatch::WholeValue: return cell == wanted_;
      case FindMatch::StartOfValue: return cell.starts_with(wanted_);
      case FindMatch::Anywhere: break;
    }
    return cell.find(wanted_) != std::u16string::npos;
  }

 private:
  std::u16string wanted_;
  const FindOptions& options_;
};

}  // namespace

bool FindMatches(const FindOptions& options, std::string_view cellText) { return Matcher(options)(cellText); }

std::optional<GridCell> FindFromCell(const FindRowSource& rows, const FindOptions& options, GridCell start,
                                     bool downward) {
  const int rowCount = rows.RowCount();
  const int columnCount = rows.ColumnCount();
  if (start.row < 0 || start.row >= rowCount) return std::nullopt;
  const Matcher matches(options);
  const int step = downward ? 1 : -1;
  if (options.column != kFindAllColumns) {
    if (options.column < 0 || options.column >= columnCount) return std::nullopt;
    for (int row = start.row; row >= 0 && row < rowCount; row += step) {
      if (matches(rows.CellText(row, options.column))) return GridCell{row, options.column};
    }
    return std::nullopt;
  }
  if (start.column < 0 || start.column >= columnCount) return std::nullopt;
  // The start column applies to the first row only; for later rows the reset below picks the edge
  // column. Downward from row 2, column 3 of 5 columns, the visits run (2,3), (2,4), (3,0).
  int column = start.column;
  for (int row = start.row; row >= 0 && row < rowCount; row += step) {
    for (; column >= 0 && column < columnCount; column += step) {
      if (matches(rows.CellText(row, column))) return GridCell{row, column};
    }
    column = downward ? 0 : columnCount - 1;
  }
  return std::nullopt;
}

}  // namespace editor
