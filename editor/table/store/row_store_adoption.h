// The row store's way in for blocks made apart: how a merge (column_merge.h) gives
// a store many rows and values at once, their blocks written on several threads
// while the store does not change. Nothing outside the store's folder uses it.
//
// Rules, which the merge keeps:
// - Blocks are written at offsets of a buffer the merge fills (taken from Room()),
//   then handed over whole with AdoptBlocks. Until EndAdopted the slab is never
//   compacted away; EndAdopted counts the bytes no row took as garbage. Every
//   adopted slab is ended before the merge returns, however it returns.
// - AddAdopted adds a row from the block at `offset` of an adopted slab;
//   AddAdoptedRun does it for many blocks without reading them, their sizes and
//   the bytes of their values given.
// - PlanReplacement tells the size of a live row's block with `field` set to
//   `value`, and of its old one, or nullopt when SetField would not make a new block
//   for it (the value fits in place, or the block changes form); EncodeReplaced
//   writes that block (any thread, while the store does not change).
//   AdoptReplacements then gives each row the block at `offset` of an adopted slab,
//   as SetField would, without reading either block, one part of them on each of
//   several threads (no other call on the store meanwhile). The rows must be live
//   and all different, unchanged since they were planned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "editor/table/store/row_store.h"

namespace editor {

class RowStoreAdoption {
 public:
  explicit RowStoreAdoption(RowStore& rows) : rows_(rows) {}

  // The store's kept room, for buffers of blocks; shared so that strings prepared on
  // another thread may take from it while the store works.
  const std::shared_ptr<KeptRoom>& Room() { return rows_.SharedRoom(); }

  std::uint32_t AdoptBlocks(SystemRoomPtr bytes, std::size_t size) {
    return AdoptBlocks(std::move(bytes), size, size);
  }
  // For a buffer of `size` bytes whose first `used` hold the blocks.
  std::uint32_t AdoptBlocks(SystemRoomPtr bytes, std::size_t size, std::size_t used);
  RowId AddAdopted(std::uint32_t slab, std::size_t offset);
  // Returns the first new row; the others follow it.
  RowId AddAdoptedRun(std::uint32_t slab, std::span<const std::size_t> offsets, std::size_t blockBytes,
                      std::size_t textBytes);
  void EndAdopted(std::uint32_t slab);

  struct Replacement {
    RowId row = 0;
    std::uint32_t slab = 0;    // the caller's to set
    std::uint64_t offset = 0;  // the caller's to set
    std::uint64_t size = 0;    // the new block's bytes
    std::uint64_t oldSize = 0;
  };
  std::optional<Replacement> PlanReplacement(RowId row, std::size_t field, std::string_view value) const;
  void EncodeReplaced(RowId row, std::size_t field, std::string_view value, char* out) const;
  void AdoptReplacements(std::span<const std::vector<Replacement>> parts);

 private:
  RowStore& rows_;
};

}  // namespace editor
