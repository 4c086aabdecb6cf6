// The filter's corners, each at two sizes, so that a cost growing faster than its
// input shows: a Like pattern with long runs of "%" (100 KB and 1 MB of them) on
// 100k rows; a 1,000-character pattern against one value of 5 MB and of 10 MB; and
// "in (...)" with 1,000 and 10,000 items on 100k rows. Each goes the user's way: the
// filter cell's text, the expression the filter row writes for it, the table's
// filter parsed from that and run over every row. Times are medians of three runs;
// the floor, measured in the same run, is a filter that reads every row's value
// once (an equality no row meets).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/filter_row/filter_row_expression.h"
#include "editor/table/field_set.h"
#include "editor/table/filter_expression.h"
#include "editor/table/store/row_store.h"
#include "text/code_page.h"

namespace {

double Seconds(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// Rows of ResFile, ResID, Original, Translated; `count` rows of short texts, or one
// row whose Original is `longValue`.
editor::RowStore MakeRows(std::size_t count, const std::string& longValue = {}) {
  editor::RowStore rows(4);
  const char* words[] = {"page", "count", "printing", "preview", "export", "format", "margin", "column"};
  for (std::size_t i = 0; i < count; ++i) {
    std::string id = "prName" + std::to_string(i);
    std::string original = longValue;
    if (original.empty()) {
      for (std::size_t w = 0; w < 2 + i % 7; ++w) original += std::string(w ? " " : "") + words[(i * 7 + w * 3) % 8];
    }
    editor::FieldValue values[4] = {std::string_view("vltrcClass"), std::string_view(id), std::string_view(original),
                                    std::nullopt};
    rows.Add(values);
  }
  return rows;
}

// The filter row's expression for `cell` typed into column `field`, applied to every row.
std::size_t Apply(const editor::RowStore& rows, const std::string& field, const std::string& cell) {
  editor::FilterRowExpression built = editor::BuildFilterRowExpression({{field, cell}});
  if (!built.ok()) {
    std::printf("refused: %s\n", built.error.substr(0, 80).c_str());
    return 0;
  }
  editor::FilterExpression filter = editor::FilterExpression::Parse(built.expression, editor::FieldSet::ResourceFields());
  std::size_t matched = 0;
  for (editor::RowId row = 0; row < rows.SlotCount(); ++row) matched += filter.Matches(rows, row);
  return matched;
}

struct Corner {
  const char* what;
  const char* sizeName;
  std::size_t small, large;  // the two sizes of the input that grows
  std::function<std::pair<const editor::RowStore*, std::string>(std::size_t size)> make;  // rows, cell text
  std::string field;
};

void Measure(const Corner& corner, const editor::RowStore& floorRows) {
  double times[2];
  std::size_t matched[2];
  std::size_t sizes[2] = {corner.small, corner.large};
  for (int k = 0; k < 2; ++k) {
    auto [rows, cell] = corner.make(sizes[k]);
    times[k] = Seconds([&] { matched[k] = Apply(*rows, corner.field, cell); });
  }
  const double floor = Seconds([&] { Apply(floorRows, "ResID", "=nothing"); });
  const double growth = (times[1] / times[0]) / (static_cast<double>(corner.large) / corner.small);
  std::printf("%s\n", corner.what);
  for (int k = 0; k < 2; ++k) {
    std::printf("  %9zu %-10s %10.1f ms %8.1fx floor   (%zu rows match)\n", sizes[k], corner.sizeName, 1000 * times[k],
                times[k] / floor, matched[k]);
  }
  std::printf("  time grew %.2fx the input's growth: %s\n", growth,
              growth < 2.0 ? "linear (or n log n)" : "FASTER than the input");
}

}  // namespace

int main() {
  text::SetCodePage("UTF-8");
  const editor::RowStore rows = MakeRows(100000);
  std::printf("Floor: a filter that reads every value once, over 100k rows.\n\n");

  Measure({"Like with long runs of %: 'x%...%ing%...%' on 100k rows", "bytes of %", 100000, 1000000,
           [&](std::size_t size) {
             return std::make_pair(&rows, "~" + std::string(size / 2, '%') + "ing" + std::string(size / 2, '%'));
           },
           "Original"},
          rows);

  const std::string pattern = "%" + std::string(998, 'a') + "b";  // almost matches everywhere
  std::vector<editor::RowStore> longRows;
  longRows.push_back(MakeRows(1, std::string(5000000, 'a')));
  longRows.push_back(MakeRows(1, std::string(10000000, 'a')));
  Measure({"1,000-character pattern '%aaa...ab' against one value of 'a's", "bytes", 5000000, 10000000,
           [&](std::size_t size) { return std::make_pair(&longRows[size == 5000000 ? 0 : 1], "~" + pattern); },
           "Original"},
          rows);
  std::string withAnyOne = "%";
  for (int i = 0; i < 100; ++i) withAnyOne += "aaaa_aaaa";
  withAnyOne += "b%";
  Measure({"900-character pattern with '_' ('%aaaa_aaaa...b%') against one value of 'a's", "bytes", 5000000,
           10000000,
           [&](std::size_t size) { return std::make_pair(&longRows[size == 5000000 ? 0 : 1], "~" + withAnyOne); },
           "Original"},
          rows);

  Measure({"in (...) on 100k rows", "items", 1000, 10000,
           [&](std::size_t size) {
             std::string cell = "in (";
             for (std::size_t i = 0; i < size; ++i) cell += (i ? ", prName" : "prName") + std::to_string(i * 37);
             return std::make_pair(&rows, cell + ")");
           },
           "ResID"},
          rows);
  std::printf("\n(for in (...) the rows stay the same while the items grow: linear means the time grows\n"
              " no faster than the items, and a lookup per row keeps it far below that)\n");
  return 0;
}
