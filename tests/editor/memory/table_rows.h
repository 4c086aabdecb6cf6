// Rows of a working table for the memory's tests.
#pragma once

#include <string>

#include "editor/table/resource_table.h"

namespace editor::memory {

// Adds a posted row; a null text leaves its field null.
inline void InsertRow(TResourceTable& table, const std::string& file, const std::string& id, const char* original,
                      const char* translated) {
  table.BeginInsert();
  table.SetFieldText("ResFile", file);
  table.SetFieldText("ResID", id);
  if (original) table.SetFieldText("Original", original);
  if (translated) table.SetFieldText("Translated", translated);
  table.PostRow();
}

}  // namespace editor::memory
