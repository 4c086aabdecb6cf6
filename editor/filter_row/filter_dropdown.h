// The drop-down list of every filter cell: five entries, in this order, each acting
// at once when picked.
//   0 "(取消过滤)"   empties every column's cell, then the row is applied
//   1 "(自定义...)"  opens the "Custom filter" dialog for this column; cells unchanged
//   2 "(全部)"       empties this column's cell, then the row is applied
//   3 "(非空)"       this column's cell becomes "<>Null", then the row is applied
//   4 "(空)"         this column's cell becomes "=Null", then the row is applied
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace editor {

// The captions in UTF-8, for the window.
inline constexpr std::array<std::string_view, 5> kFilterDropDownCaptions = {
    "(取消过滤)", "(自定义...)", "(全部)", "(非空)", "(空)"};

enum class FilterDropDownAction {
  None,              // an entry or column out of range: nothing happens
  ApplyRow,          // `cells` hold the new cell texts; apply the filter row
  OpenCustomDialog,  // open the dialog for the column; `cells` unchanged
};

struct FilterDropDownEffect {
  FilterDropDownAction action = FilterDropDownAction::None;
  std::vector<text::Text> cells;
};

// `cells` are the filter cells' texts by column; `column` is the one whose list was used.
FilterDropDownEffect PickFilterDropDownEntry(int entry, std::size_t column, std::vector<text::Text> cells);

}  // namespace editor
