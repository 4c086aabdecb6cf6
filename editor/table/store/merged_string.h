// What a merge of a file's strings into a column (column_merge.h) is given.
#pragma once

#include <cstddef>
#include <string_view>

namespace editor {

// One string of a resource file, as Text: the identifier and the text.
struct MergedString {
  std::string_view id, value;
  // The caller vouches that both are standard UTF-8 without NUL, which under a
  // UTF-8 code page the table holds as they are, so it need not check again.
  bool strictUtf8 = false;
};

// The widths of ResFile, ResID and the column merged into.
struct MergeWidths {
  std::size_t file = 0, id = 0, value = 0;
  bool operator==(const MergeWidths&) const = default;
};

}  // namespace editor
