/*
 * Reads and writes the layout as key=value text, and does the integer geometry that fits a saved
 * window to the screens and the columns to a grid. ReadLayout hands each line to ReadLine, which
 * checks a value before storing it, so a damaged line leaves its setting as it was and reading
 * goes on. WriteLayout leaves out unset values, so they read back as unset. The geometry functions
 * work on their arguments alone and touch no file.
 */
#include "editor/layout/window_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/failures.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace editor::layout {
namespace {

constexpr std::size_t kLargestFile = 64 << 10;  // a layout is a few lines
// Adding two values within this bound gives at most 2^21, far inside the range of int.
constexpr int kFarthest = 1 << 20;              // pixels: no screen is larger

// Comma-separated integers, each within [low, high]; none when anything else.
std::optional<std::vector<int>> Numbers(std::string_view value, int low, int high) {
  std::vector<int> numbers;
  while (true) {
    // Without another comma the item runs to the end of the value, which also marks it as the
    // last. A trailing comma, as in "90,", leaves an empty item and the whole value is refused.
    const std::size_t comma = std::min(value.find(','), value.size());
    const std::string_view item = value.substr(0, comma);
    int number = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
    // from_chars stops quietly at the first character that is no digit, so the check of `end` is
    // what refuses "12px". It skips no spaces either, so "120, 80" fails.
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || number < low || number > high) {
      return std::nullopt;
    }
    numbers.push_back(number);
    if (comma == value.size()) return numbers;
    value.remove_prefix(comma + 1);
  }
}

// Reads one line into `layout`; false when its value is damaged.
bool ReadLine(std::string_view key, std::string_view value, WindowLayout& layout) {
  if (key == "window") {
    const auto n = Numbers(value, -kFarthest, kFarthest);
    // The place may be negative, as on a screen left of or above the origin, but the size must be
    // at least 1 by 1.
    if (!n || n->size() != 4 || (*n)[2] < 1 || (*n)[3] < 1) return false;
    layout.window = Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
  } else if (key == "maximized") {
    if (value != "0" && value != "1") return false;
    layout.maximized = value == "1";
  } else if (key == "columns") {
    const auto n = Numbers(value, 0, kFarthest);
    if (!n || n->size() > 64) return false;
    layout.columnWidths = *n;
  } else if (key == "pane-height") {
    const auto n = Numbers(value, 0, kFarthest);
    if (!n || n->size() != 1) return false;
    layout.paneHeight = n->front();
  } else if (key == "pane-shown") {
    if (value != "0" && value != "1") return false;
    layout.paneShown = value == "1";
  } else if (key == "suggestions-shown") {
    if (value != "0" && value != "1") return false;
    layout.suggestionsShown = value == "1";
  }
  return true;  // a key of a later version: skipped
}

std::string Joined(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i) out += (i ? "," : "") + std::to_string(numbers[i]);
  return out;
}

long long Overlap(const Rect& a, const Rect& b) {
  // Spans 0 to 100 and 80 to 200 overlap by 100 - 80 = 20. Both extents must be positive, since
  // two negative ones would multiply to a false area, and long long keeps the product from
  // overflowing.
  const long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

LayoutRead ReadLayout(const std::string& path) {
  LayoutRead read;
  struct stat status{};
  // Only a missing file is quiet. After any other stat failure `status` is still zeroed, so the
  // size test is passed over and the read below meets the problem.
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return read;
  const std::string name = platform::AbsolutePath(path);
  std::string bytes;
  try {
    // Checked before reading, so an oversized file is never loaded into memory.
    if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > kLargestFile) {
      read.trouble = "The layout file \"" + name + "\" is too large to be a layout; the default layout is used";
      return read;
    }
    bytes = platform::ReadWholeFile(path);
  } catch (const platform::Exception& failure) {
    read.trouble = failure.Message() + "; the default layout is used";
    return read;
  }
  std::size_t number = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    // A last line without a newline ends at the end of the bytes, and `start` then moves past them
    // and ends the loop.
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    // The order matters: the line is split only once an equals sign was found, and at the first
    // one.
    const bool read_ = equals != std::string_view::npos && text::IsStrictUtf8(line) &&
                       ReadLine(line.substr(0, equals), line.substr(equals + 1), read.layout);
    // Just the first damaged line is reported; the sound lines after it still take effect.
    if (!read_ && read.trouble.empty()) {
      read.trouble = name + ":" + std::to_string(number) + ": this line is no layout setting; its default is used";
    }
  }
  return read;
}

void WriteLayout(const std::string& path, const WindowLayout& layout) {
  std::string out = "# The window's layout, written by Parlivo at its close.\n";
  if (layout.window) {
    out += "window=" + Joined({layout.window->x, layout.window->y, layout.window->width, layout.window->height}) + "\n";
  }
  out += std::string("maximized=") + (layout.maximized ? "1" : "0") + "\n";
  if (!layout.columnWidths.empty()) out += "columns=" + Joined(layout.columnWidths) + "\n";
  if (layout.paneHeight) out += "pane-height=" + std::to_string(*layout.paneHeight) + "\n";
  out += std::string("pane-shown=") + (layout.paneShown ? "1" : "0") + "\n";
  out += std::string("suggestions-shown=") + (layout.suggestionsShown ? "1" : "0") + "\n";
  platform::ReplaceFileAtomically(path, out);
}

Rect PlaceOnScreen(Rect saved, const std::vector<Rect>& screens) {
  if (screens.empty()) return saved;
  const long long area = static_cast<long long>(saved.width) * saved.height;
  for (const Rect& screen : screens) {
    // Each screen is tried alone, so parts on two screens are not added up. Multiplying avoids
    // rounding: a 1000 by 800 window showing a 250 pixel strip at full height has 200000 * 4 =
    // 800000 and stays, while 249 pixels would move it.
    if (Overlap(saved, screen) * 4 >= area) return saved;
  }
  const Rect& first = screens.front();
  // Shrinking comes before centring, so the margins cannot be negative: 800 pixels on a screen
  // 1000 wide start 100 from its left edge.
  saved.width = std::min(saved.width, first.width);
  saved.height = std::min(saved.height, first.height);
  saved.x = first.x + (first.width - saved.width) / 2;
  saved.y = first.y + (first.height - saved.height) / 2;
  return saved;
}

std::vector<int> StretchColumns(std::vector<int> widths, int available, const std::vector<std::size_t>& stretching,
                                int minimum) {
  long long sum = 0, stretchSum = 0;
  std::vector<std::size_t> columns;
  for (int width : widths) sum += width;
  for (std::size_t column : stretching) {
    if (column < widths.size()) {
      columns.push_back(column);
      stretchSum += widths[column];
    }
  }
  // With no valid column to stretch, the widths stay as they are, even if they do not fill the
  // grid.
  if (columns.empty()) return widths;
  long long extra = available - sum;
  long long given = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    int& width = widths[columns[i]];
    // The last column takes what rounding left over: 100 extra pixels over widths 100 and 200 give
    // 33, then 67. If the stretching widths sum to 0, equal shares avoid a division by zero. When
    // room is missing, the shares are negative.
    const long long share = i + 1 == columns.size() ? extra - given
                            : stretchSum > 0       ? extra * width / stretchSum
                                                   : extra / static_cast<long long>(columns.size());
    given += share;
    // The minimum wins over the fit: two columns of 50 in 60 pixels would each shrink to 30, but
    // at a minimum of 40 they take 80 together.
    width = static_cast<int>(std::max<long long>(minimum, width + share));
  }
  return widths;
}

}  // namespace editor::layout
