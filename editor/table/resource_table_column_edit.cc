#include <algorithm>
#include <vector>

#include "editor/table/parallel_stretches.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"

namespace editor {

void TResourceTable::SetColumnValues(std::size_t field, std::span<const RowId> rows,
                                     std::span<const std::string_view> values) {
  RequireOpen();
  PostFirst();
  if (rows.empty()) return;
  if (readOnly_) throw platform::EDatabaseError("Cannot modify a read-only dataset");
  if (field >= fields_.Count() || values.size() != rows.size()) {
    throw platform::EDatabaseError("Field " + std::to_string(field) + " or its values do not fit the table");
  }
  // The rows' new blocks are made on several threads into room of their own, then
  // taken over at once, as a merge makes them; a value that fits where the old one
  // lies is written there afterwards.
  struct Part {
    RowStore::Room room;
    std::size_t used = 0;
    std::vector<RowStore::Replacement> planned;
    std::vector<std::size_t> planIndex, inPlace;  // indexes into `rows`
    bool changed = false;
  };
  const std::size_t pieces = StretchesFor(rows.size());
  std::vector<Part> parts(pieces);
  ForStretches(rows.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    Part& part = parts[piece];
    part.planned.reserve(end - begin);
    part.planIndex.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      const FieldValue stored = rows_.Get(rows[i], field);
      if (stored && *stored == values[i]) continue;
      part.changed = true;
      if (std::optional<RowStore::Replacement> replacement = rows_.PlanReplacement(rows[i], field, values[i])) {
        replacement->offset = part.used;
        part.used += replacement->size;
        part.planned.push_back(*replacement);
        part.planIndex.push_back(i);
      } else {
        part.inPlace.push_back(i);
      }
    }
    if (part.planned.empty()) return;
    part.room = RowStore::TakeRoom(part.used);
    for (std::size_t k = 0; k < part.planned.size(); ++k) {
      const std::size_t i = part.planIndex[k];
      rows_.EncodeReplaced(rows[i], field, values[i], part.room.bytes.get() + part.planned[k].offset);
    }
  });
  std::vector<std::vector<RowStore::Replacement>> replacements(pieces);
  std::vector<std::uint32_t> slabs;
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    Part& part = parts[piece];
    if (part.planned.empty()) continue;
    const std::uint32_t slab = rows_.AdoptBlocks(std::move(part.room.bytes), part.room.size, part.used);
    slabs.push_back(slab);
    for (RowStore::Replacement& replacement : part.planned) replacement.slab = slab;
    replacements[piece] = std::move(part.planned);
  }
  rows_.AdoptReplacements(replacements);
  for (std::uint32_t slab : slabs) rows_.EndAdopted(slab);
  bool changed = false;
  for (const Part& part : parts) {
    changed = changed || part.changed;
    for (std::size_t i : part.inPlace) rows_.SetField(rows[i], field, values[i]);
  }
  if (!changed) return;
  if (lookup_ && lookup_->IndexesField(field)) lookup_.reset();  // made again when next asked
  if (order_.UsesField(field)) {
    std::vector<RowId> moved;
    moved.reserve(rows.size());
    for (RowId row : rows) {
      if (view_.Contains(row)) moved.push_back(row);
    }
    view_.Requeue(moved);
  }
  TellViewReset();
}

}  // namespace editor
