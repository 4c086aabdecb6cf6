// Keeps the working table's views suspended for a scope, resuming them however the
// scope is left, so a failure part-way never leaves the grid detached.
#pragma once

#include "editor/table/resource_table.h"

namespace editor {

class SuspendedViews {
 public:
  explicit SuspendedViews(TResourceTable& table) : table_(table) { table_.SuspendViews(); }
  SuspendedViews(const SuspendedViews&) = delete;
  SuspendedViews& operator=(const SuspendedViews&) = delete;
  ~SuspendedViews() { table_.ResumeViews(); }

 private:
  TResourceTable& table_;
};

}  // namespace editor
