/*
 * Sets one field of many rows in three stages. Several threads first compare values, plan new
 * blocks and encode them into buffers of their own, while the store stays unchanged because they
 * read its old blocks. The calling thread then hands the buffers over as slabs and moves the rows
 * to them. Values that need no new block are set last, one by one.
 */
#include "editor/table/store/column_edit.h"

#include <optional>
#include <vector>

#include "editor/table/store/row_store_adoption.h"
#include "platform/parallel_for.h"

namespace editor {

bool SetFieldOfRows(RowStore& store, std::size_t field, std::span<const RowId> rows,
                    std::span<const std::string_view> values) {
  RowStoreAdoption adoption(store);
  struct Part {
    KeptRoom::Room room;
    std::size_t used = 0;
    std::vector<RowStoreAdoption::Replacement> planned;
    // planIndex runs parallel to planned: entry k of both concerns the same row.
    std::vector<std::size_t> planIndex, inPlace;  // indexes into `rows`
    bool changed = false;
  };
  const std::size_t pieces = platform::PiecesFor(rows.size());
  std::vector<Part> parts(pieces);
  const std::shared_ptr<KeptRoom>& room = adoption.Room();
  platform::ParallelFor(rows.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    Part& part = parts[piece];
    part.planned.reserve(end - begin);
    part.planIndex.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      const FieldValue stored = store.Get(rows[i], field);
      // Null differs from an empty text, so setting "" on a null field counts as a change.
      if (stored && *stored == values[i]) continue;
      part.changed = true;
      if (std::optional<RowStoreAdoption::Replacement> replacement =
              adoption.PlanReplacement(rows[i], field, values[i])) {
        // Blocks lie end to end: sizes 40, 24 and 56 get offsets 0, 40 and 64, and used ends at
        // 120.
        replacement->offset = part.used;
        part.used += replacement->size;
        part.planned.push_back(*replacement);
        part.planIndex.push_back(i);
      } else {
        part.inPlace.push_back(i);
      }
    }
    if (part.planned.empty()) return;
    part.room = room->Take(part.used);
    for (std::size_t k = 0; k < part.planned.size(); ++k) {
      const std::size_t i = part.planIndex[k];
      adoption.EncodeReplaced(rows[i], field, values[i], part.room.bytes.get() + part.planned[k].offset);
    }
  });
  std::vector<std::vector<RowStoreAdoption::Replacement>> replacements(pieces);
  std::vector<std::uint32_t> slabs;
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    Part& part = parts[piece];
    if (part.planned.empty()) continue;
    const std::uint32_t slab = adoption.AdoptBlocks(std::move(part.room.bytes), part.room.size, part.used);
    slabs.push_back(slab);
    for (RowStoreAdoption::Replacement& replacement : part.planned) replacement.slab = slab;
    replacements[piece] = std::move(part.planned);
  }
  adoption.AdoptReplacements(replacements);
  // Ending a slab counts its untaken blocks as garbage, so the rows must have theirs first.
  for (std::uint32_t slab : slabs) adoption.EndAdopted(slab);
  bool changed = false;
  for (const Part& part : parts) {
    changed = changed || part.changed;
    // SetField writes to the store, so it waits until no thread reads it and no plan is pending.
    for (std::size_t i : part.inPlace) store.SetField(rows[i], field, values[i]);
  }
  return changed;
}

}  // namespace editor
