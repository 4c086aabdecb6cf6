// A file's strings made ready to be merged into a column (column_merge.h): the keys
// and values as the table holds them (cut, converted), their hashes, the order of
// the hashes, the strings of one key grouped, and, when the plan says so, the rows
// they would add encoded. None of it needs the rows, so it is made on any thread
// while the table is busy with an earlier file. Private to the store's folder: the
// table hands these out as opaque objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/row_id.h"
#include "editor/table/store/kept_room.h"
#include "editor/table/store/merge_plan.h"
#include "editor/table/store/merged_string.h"

namespace editor {

class PreparedStrings {
 public:
  // `strings` must outlive this, and so must `plan` the merge. The last string is
  // left as it is: the table takes it the ordinary way.
  PreparedStrings(std::shared_ptr<const MergePlan> plan, std::size_t file, std::span<const MergedString> strings);
  // Strings made ready for no plan (their table had no key fields, or was closed):
  // merged string by string.
  PreparedStrings(std::string_view file, std::span<const MergedString> strings);
  PreparedStrings(const PreparedStrings&) = delete;
  PreparedStrings& operator=(const PreparedStrings&) = delete;

  // Small, as millions are made and walked: the identifier and the text are the
  // string's own (Id, Value) unless it had to be cut or converted.
  struct Item {
    std::uint32_t hash;    // HashKeyId(HashKeyFile(FileKey()), Id(item))
    std::uint32_t leader;  // the first item of the same key, in file order
    std::uint32_t held;    // kNoId: as read; else where the forms the table holds are kept
  };

  const MergePlan* Plan() const { return plan_.get(); }
  std::size_t FileIndex() const { return fileIndex_; }
  std::string_view File() const { return file_; }
  std::span<const MergedString> Strings() const { return strings_; }
  const std::string& FileKey() const { return fileKey_; }
  // All strings but the last, in file order.
  const std::vector<Item>& Items() const { return items_; }
  // An item's identifier and text as the table holds them.
  std::string_view Id(std::size_t item) const {
    return items_[item].held == kNoId ? strings_[item].id : held_[items_[item].held].id;
  }
  std::string_view Value(std::size_t item) const {
    return items_[item].held == kNoId ? strings_[item].value : held_[items_[item].held].value;
  }
  // (hash << 32) | item index, in the order of the hashes, equal hashes in file order.
  const std::vector<std::uint64_t>& ByHash() const { return byHash_; }

  // The rows the items that lead their key would add, encoded for the plan's
  // layout at BlockOffset(item) of one buffer, once EncodeNewRows has run.
  bool HasNewRows() const { return blocks_.bytes != nullptr; }
  std::size_t BlockOffset(std::size_t item) const { return blockOffset_[item]; }
  std::size_t BlocksSize() const { return blocksSize_; }
  // The bytes of the values in those blocks, summed.
  std::size_t BlocksTextBytes() const { return blocksTextBytes_; }
  // The buffer they lie in (kept room may be larger than they need), given up once.
  KeptRoom::Room TakeBlocks() { return std::move(blocks_); }
  // Encodes those rows, in `pieces` pieces at once (any thread).
  void EncodeNewRows(std::size_t pieces);

 private:
  std::shared_ptr<const MergePlan> plan_;
  std::size_t fileIndex_ = 0;
  std::string file_;
  std::span<const MergedString> strings_;
  std::string fileKey_;
  std::vector<Item> items_;
  std::vector<std::uint64_t> byHash_;
  struct Held {
    std::string_view id, value;
  };
  std::vector<Held> held_;           // for the few strings that had to be cut or converted
  std::deque<std::string> scratch_;  // what they were cut or converted to
  std::vector<std::size_t> blockOffset_;
  KeptRoom::Room blocks_;  // taken by the merge
  std::size_t blocksSize_ = 0;
  std::size_t blocksTextBytes_ = 0;
};

}  // namespace editor
