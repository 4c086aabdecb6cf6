// Searching the grid for a text, as the find dialog "查找字符" does, over any source of
// rows. Texts compare as 16-bit characters of the process's code page, so a search
// never matches half of a double-byte character; with `ignoreCase` both sides are
// folded by Unicode's simple lower-case mapping, non-ASCII letters included.
// "忽略格式" (ignore format) changes nothing: every column is plain text, and the grid
// shows it exactly as stored, so the displayed and the stored value are the same.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "text/code_page.h"

namespace editor {

// The rows that pass the filter, by view position from 0, and the grid's columns in
// their present order, from 0.
class FindRowSource {
 public:
  virtual ~FindRowSource() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual text::Text CellText(int row, int column) const = 0;  // a null field reads as ""
};

// In the order of the dialog's radio buttons; nothing chosen counts as Anywhere.
enum class FindMatch { Anywhere, WholeValue, StartOfValue };
inline constexpr std::array<std::string_view, 3> kFindMatchCaptions = {"字符串的任意位置", "完整字符串",
                                                                        "字符串的头位置"};

// In the order of the dialog's radio buttons; nothing chosen counts as All.
enum class FindDirection { Up, Down, All };
inline constexpr std::array<std::string_view, 3> kFindDirectionCaptions = {"向上", "向下", "全部"};

// The column list's last entry, after the columns' titles.
inline constexpr int kFindAllColumns = -1;
inline constexpr std::string_view kFindAllColumnsCaption = "<All>";

struct FindOptions {
  text::Text what;              // an empty text matches as its mode says (every cell, or empty ones)
  int column = kFindAllColumns;  // a column position, or every column
  FindMatch match = FindMatch::Anywhere;
  FindDirection direction = FindDirection::All;
  bool ignoreCase = false;
  bool ignoreFormat = true;  // no effect, see above
};

struct GridCell {
  int row = -1;
  int column = -1;
  bool operator==(const GridCell&) const = default;
};

// Whether a cell's text matches `options` (what, match mode, letter case).
bool FindMatches(const FindOptions& options, std::string_view cellText);

// The first matching cell, visiting from `start` (included) row by row downward or
// upward; with every column, the cells of a row left to right downward and right to
// left upward. Nothing when no cell matches or `start` or the column lies outside.
std::optional<GridCell> FindFromCell(const FindRowSource& rows, const FindOptions& options, GridCell start,
                                     bool downward);

}  // namespace editor
