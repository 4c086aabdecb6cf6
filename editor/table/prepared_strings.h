// A resource file's strings made ready to be merged into the working table: the
// keys and values as the table holds them (cut, converted), their hashes, the order
// of the hashes and the strings of one key grouped. None of it needs the table, so
// it is made on any thread while the table is busy with an earlier file; only the
// merge itself (TResourceTable::MergeColumn) runs on the table's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/resource_table.h"

namespace editor {

// The widths of ResFile, ResID and the column merged into.
struct MergeWidths {
  std::size_t file = 0, id = 0, value = 0;
  bool operator==(const MergeWidths&) const = default;
};

// Where a new row's values lie among the table's fields. Given to PreparedStrings,
// it encodes the row each string would add, so that a merge into a table that held
// no rows takes the rows over without encoding or copying them.
struct NewRowLayout {
  std::size_t fields = 0, file = 0, id = 0, value = 0;
  bool operator==(const NewRowLayout&) const = default;
};

class PreparedStrings {
 public:
  // `strings` must outlive this. The last string is left as it is: the merge takes
  // it the ordinary way.
  PreparedStrings(std::string_view file, std::span<const TResourceTable::MergedString> strings, MergeWidths widths,
                  std::optional<NewRowLayout> newRows = std::nullopt);
  PreparedStrings(const PreparedStrings&) = delete;
  PreparedStrings& operator=(const PreparedStrings&) = delete;

  // Small, as millions are made and walked: the identifier and the text are the
  // string's own (Id, Value) unless it had to be cut or converted.
  struct Item {
    std::uint32_t hash;    // HashKeyId(HashKeyFile(FileKey()), Id(item))
    std::uint32_t leader;  // the first item of the same key, in file order
    std::uint32_t held;    // kAsRead, or where the forms the table holds are kept
  };
  static constexpr std::uint32_t kAsRead = 0xFFFFFFFF;

  std::string_view File() const { return file_; }
  std::span<const TResourceTable::MergedString> Strings() const { return strings_; }
  const MergeWidths& Widths() const { return widths_; }
  const std::string& FileKey() const { return fileKey_; }
  // All strings but the last, in file order.
  const std::vector<Item>& Items() const { return items_; }
  // An item's identifier and text as the table holds them.
  std::string_view Id(std::size_t item) const {
    return items_[item].held == kAsRead ? strings_[item].id : held_[items_[item].held].id;
  }
  std::string_view Value(std::size_t item) const {
    return items_[item].held == kAsRead ? strings_[item].value : held_[items_[item].held].value;
  }
  // (hash << 32) | item index, in the order of the hashes, equal hashes in file order.
  const std::vector<std::uint64_t>& ByHash() const { return byHash_; }
  // With a layout: the rows the items would add, encoded (RowStore::EncodeTo) for
  // the items that lead their key, at BlockOffset(item) in one buffer taken once.
  const std::optional<NewRowLayout>& NewRows() const { return newRows_; }
  std::size_t BlockOffset(std::size_t item) const { return blockOffset_[item]; }
  std::size_t BlocksSize() const { return blocksSize_; }
  // The bytes of the values in those blocks, summed.
  std::size_t BlocksTextBytes() const { return blocksTextBytes_; }
  std::unique_ptr<char[]> TakeBlocks() const { return std::move(blocks_); }
  // The bytes of the buffer they lie in (kept room may be larger than they need).
  std::size_t BlocksRoom() const { return blocksRoom_; }
  // Encodes those rows for strings prepared without a layout (on any thread), in
  // `pieces` stretches at once.
  void EncodeNewRows(const NewRowLayout& layout, std::size_t pieces = 1);

  // The caller vouches that when these strings are merged no row of the table holds
  // any of their keys (a file merged into a table that held no rows when the import
  // began, the files' keys all different): the merge looks none of them up.
  void VouchKeysAreNew() { keysAreNew_ = true; }
  bool KeysAreNew() const { return keysAreNew_; }

 private:
  std::string file_;
  std::span<const TResourceTable::MergedString> strings_;
  MergeWidths widths_;
  std::string fileKey_;
  std::vector<Item> items_;
  std::vector<std::uint64_t> byHash_;
  struct Held {
    std::string_view id, value;
  };
  std::vector<Held> held_;           // for the few strings that had to be cut or converted
  std::deque<std::string> scratch_;  // what they were cut or converted to
  std::optional<NewRowLayout> newRows_;
  std::vector<std::size_t> blockOffset_;
  mutable std::unique_ptr<char[]> blocks_;  // taken by the merge
  std::size_t blocksSize_ = 0;
  std::size_t blocksRoom_ = 0;
  std::size_t blocksTextBytes_ = 0;
  bool keysAreNew_ = false;
};

}  // namespace editor
