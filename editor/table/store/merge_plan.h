// What a batch of merges into one column (an import of a language's files, or one
// file merged on its own) decides once, for all of its files, before they are read:
// the widths the strings are cut to, the layout of a new row, whether the files'
// rows are encoded ahead, and whether their keys are sure to be new. Made on the
// table's thread (PlanMerges, column_merge.h); read by PreparedStrings on any
// thread; followed by each merge only while the rows were changed by the batch's
// own merges alone since it was made. Private to the store's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/table/store/kept_room.h"
#include "editor/table/store/merged_string.h"

namespace editor {

class MergePlan {
 public:
  // Where a new row's values lie among the fields.
  struct Layout {
    std::size_t fields = 0, file = 0, id = 0, value = 0;
    bool operator==(const Layout&) const = default;
  };

  Layout layout;
  MergeWidths widths;
  // The files' names, and as ResFile holds them, in merge order.
  std::vector<std::string> files, fileKeys;
  // The rows held none: every string is a new row, encoded as it is prepared (the
  // first file's during its merge, which waited for its reading anyway) and taken
  // over by the merge without a copy.
  bool encodeAhead = false;
  // No row holds any key of the files, nor will until its file is merged: the rows
  // held none and the files' keys all differ. Merges then look none up.
  bool keysAreNew = false;
  // The room the rows are encoded into: the store's own.
  std::shared_ptr<KeptRoom> room;

  // The state of the merges, kept by them on the table's thread.
  struct Progress {
    std::uint64_t changes = 0;  // the rows' Changes() after the last merge of the batch
    std::vector<bool> merged;   // by file
    bool reserved = false;      // room made for all of the files' strings
    bool broken = false;        // the rows changed otherwise: nothing decided ahead holds
  };
  mutable Progress progress;
};

}  // namespace editor
