// Keeps the grid's filter row in step with the working table's filter: the row's
// cells show a condition only while the table applies it. When anything lifts it
// (an import, Save, an undo that shows all rows, a file chosen in the file box),
// the cells are emptied, and the table keeps no copy of the condition that the
// findings filter ("only the rows with findings") could bring back unseen. Cells
// typed but never applied are left as they are.
#pragma once

#include <optional>
#include <string>

#include "editor/table/resource_table.h"

namespace editor {

class FilterHeader;

class FilterRowFollower : public TableViewObserver {
 public:
  FilterRowFollower(TResourceTable& table, FilterHeader& row);
  ~FilterRowFollower() override;
  FilterRowFollower(const FilterRowFollower&) = delete;
  FilterRowFollower& operator=(const FilterRowFollower&) = delete;

  // Puts the row's `expression` in force by `work` (setting the table's filter); a
  // failure of `work` leaves what was in force before.
  template <typename Work>
  void Apply(const std::string& expression, Work&& work) {
    applying_ = true;
    try {
      work();
    } catch (...) {
      applying_ = false;
      throw;
    }
    applying_ = false;
    applied_ = expression;
  }

  // TableViewObserver. A filter change ends with a move to the first row, told as
  // such, or, while the views are suspended, with the reset that resumes them;
  // the reset a filter change tells on its way comes before the table's flags are.
  void ViewReset() override { Follow(); }
  void RowChanged(std::size_t) override {}
  void RowInserted(std::size_t) override {}
  void RowRemoved(std::size_t) override {}
  void CurrentRowChanged() override { Follow(); }

 private:
  void Follow();

  TResourceTable& table_;
  FilterHeader& row_;
  std::optional<std::string> applied_;  // the expression the row put in force
  bool applying_ = false;
};

}  // namespace editor
