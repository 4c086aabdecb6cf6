#include "editor/table/store/column_merge.h"

#include <algorithm>

#include "editor/table/store/row_store_adoption.h"
#include "editor/table/stored_text.h"
#include "platform/parallel_for.h"

namespace editor {
namespace {

// Room for merges of `strings` strings in all, so that they need not grow the key
// index on the way; strings up to the rows held already are taken to name those
// rows (another language of the same table).
void Reserve(RowStore& rows, KeyIndex& keys, std::size_t strings) {
  const std::size_t beyond = strings > rows.LiveCount() ? strings - rows.LiveCount() : 0;
  if (beyond == 0) return;
  keys.Reserve(beyond);
  rows.Reserve(rows.SlotCount() + beyond);
}

// One merge: the rows, the index, the strings and what the plan lets it skip.
class ColumnMerge {
 public:
  ColumnMerge(RowStore& rows, KeyIndex& keys, PreparedStrings& strings, bool keysAreNew, bool listChanged)
      : rows_(rows),
        adoption_(rows),
        keys_(keys),
        strings_(strings),
        items_(strings.Items()),
        byHash_(strings.ByHash()),
        layout_(strings.Plan()->layout),
        keysAreNew_(keysAreNew),
        listChanged_(listChanged) {}

  // Every adopted slab is ended, however the merge ends.
  ~ColumnMerge() {
    for (std::uint32_t slab : adopted_) adoption_.EndAdopted(slab);
  }

  MergeOutcome Run() {
    outcome_.firstNew = static_cast<RowId>(rows_.SlotCount());
    std::size_t surelyNew = items_.size();
    if (!keysAreNew_) surelyNew = LookUpCandidates();
    // Room for the rows that are new for certain; a file merged into rows it
    // already has (a second language) grows nothing.
    rows_.Reserve(rows_.SlotCount() + surelyNew);
    // Rows encoded ahead are taken over when most of them are new; else they are
    // encoded here.
    std::optional<std::uint32_t> blocks;
    if (strings_.HasNewRows() && layout_.fields == rows_.FieldCount() && surelyNew * 4 >= items_.size() * 3) {
      KeptRoom::Room room = strings_.TakeBlocks();
      blocks = adoption_.AdoptBlocks(std::move(room.bytes), room.size, strings_.BlocksSize());
      adopted_.push_back(*blocks);
    }
    if (blocks && keysAreNew_) {
      AddAllNew(*blocks);
    } else {
      if (keysAreNew_) Track();
      ReplaceFound();
      MergeInOrder(blocks);
    }
    return std::move(outcome_);
  }

 private:
  enum class Known : std::uint8_t { No, Candidate, Ambiguous };
  enum class Plan : std::uint8_t { Step, Found, Same, Replace };

  std::uint32_t HashAt(std::size_t k) const { return static_cast<std::uint32_t>(byHash_[k] >> 32); }
  std::uint32_t IndexAt(std::size_t k) const { return static_cast<std::uint32_t>(byHash_[k]); }

  void Track() {
    known_.assign(items_.size(), Known::No);
    rowOf_.assign(items_.size(), kNoId);
    rank_.resize(items_.size());
    if (keysAreNew_) {
      for (std::size_t k = 0; k < byHash_.size(); ++k) rank_[IndexAt(k)] = static_cast<std::uint32_t>(k);
    }
  }

  // Each key's candidate row, in pieces of the hash order on several threads (a
  // run of equal hashes belongs to the piece it begins in). Returns how many
  // strings are new for certain.
  std::size_t LookUpCandidates() {
    Track();
    const std::size_t pieces = platform::PiecesFor(byHash_.size());
    std::vector<std::size_t> newIn(pieces, 0);
    platform::ParallelFor(byHash_.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
      std::size_t run = begin;
      while (run > 0 && run < end && HashAt(run) == HashAt(run - 1)) ++run;
      while (run < end) {
        const std::uint32_t hash = HashAt(run);
        const KeyIndex::Candidate candidate = keys_.CandidateFor(hash);
        const Known kind = candidate.matches == 0   ? Known::No
                           : candidate.matches == 1 ? Known::Candidate
                                                    : Known::Ambiguous;
        for (; run < byHash_.size() && HashAt(run) == hash; ++run) {
          known_[IndexAt(run)] = kind;
          rank_[IndexAt(run)] = static_cast<std::uint32_t>(run);
          rowOf_[IndexAt(run)] = candidate.row;
          if (kind == Known::No) ++newIn[piece];
        }
      }
    });
    std::size_t surelyNew = 0;
    for (std::size_t n : newIn) surelyNew += n;
    return surelyNew;
  }

  // Every string that leads its key adds a row, in file order, all at once from the
  // adopted blocks; then the strings that repeat a key give its row their values.
  void AddAllNew(std::uint32_t blocks) {
    std::vector<std::size_t> offsets;
    offsets.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].leader == i) offsets.push_back(strings_.BlockOffset(i));
    }
    const RowId first =
        adoption_.AddAdoptedRun(blocks, offsets, strings_.BlocksSize(), strings_.BlocksTextBytes());
    outcome_.added = offsets.size();
    outcome_.anyChange = true;
    const bool repeats = offsets.size() != items_.size();
    std::vector<RowId> leaderRow;
    if (repeats) {
      leaderRow.assign(items_.size(), kNoId);
      RowId next = first;
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].leader == i) leaderRow[i] = next++;
      }
    }
    auto rowOfLeader = [&](std::size_t i) { return repeats ? leaderRow[i] : first + static_cast<RowId>(i); };
    keys_.Reserve(offsets.size());
    // In hash order the slots are walked from one end to the other; the items lie
    // scattered in that order, so only the small array of rows is read.
    for (const std::uint64_t pair : byHash_) {
      const RowId row = rowOfLeader(static_cast<std::uint32_t>(pair));
      if (row != kNoId) keys_.AddNew(static_cast<std::uint32_t>(pair >> 32), row);
    }
    for (std::size_t i = 0; repeats && i < items_.size(); ++i) {
      if (items_[i].leader == i) continue;
      const RowId row = rowOfLeader(items_[i].leader);
      SetValue(row, strings_.Value(i));
    }
  }

  // Gives `row` `value` unless it holds it already.
  void SetValue(RowId row, std::string_view value) {
    const FieldValue stored = rows_.Get(row, layout_.value);
    if (stored && *stored == value) return;
    rows_.SetField(row, layout_.value, value);
    if (listChanged_) outcome_.changed.push_back(row);
    outcome_.anyChange = true;
  }

  // The strings that lead their keys find their rows, and the blocks SetField would
  // make for those rows are made, on several threads: nothing changes the rows
  // meanwhile, and no two of them share a row. They take their blocks at once.
  void ReplaceFound() {
    plan_.assign(items_.size(), Plan::Step);
    if (keysAreNew_) return;
    // Each piece fills buffers (kept room where there is some) with its blocks.
    struct Batch {
      KeptRoom::Room room;
      std::size_t used;
      std::size_t first, last;  // the piece's replacements whose blocks it holds
    };
    using Replacement = RowStoreAdoption::Replacement;
    const std::size_t planners = platform::PiecesFor(items_.size());
    std::vector<std::vector<Batch>> batches(planners);
    std::vector<std::vector<Replacement>> replacements(planners);
    const std::shared_ptr<KeptRoom>& room = adoption_.Room();
    const std::string& fileKey = strings_.FileKey();
    platform::ParallelFor(items_.size(), planners, [&](std::size_t piece, std::size_t begin, std::size_t end) {
      constexpr std::size_t kAhead = 8;
      constexpr std::size_t kBatch = 4096;  // its rows are read again while still cached
      constexpr std::size_t kRoom = 1 << 20;
      std::vector<std::uint32_t> replaced;
      std::vector<Replacement> planned;  // a batch's plans, kept small while its rows are read
      std::vector<Batch>& made = batches[piece];
      std::vector<Replacement>& mine = replacements[piece];
      mine.reserve(end - begin);
      for (std::size_t from = begin; from < end; from += kBatch) {
        const std::size_t to = std::min(end, from + kBatch);
        replaced.clear();
        planned.clear();
        std::size_t total = 0;
        for (std::size_t i = from; i < to; ++i) {
          if (i + kAhead < to && known_[i + kAhead] == Known::Candidate) rows_.Prefetch(rowOf_[i + kAhead]);
          const PreparedStrings::Item& item = items_[i];
          if (item.leader != i || known_[i] == Known::No) continue;
          RowId row = kNoId;
          if (known_[i] == Known::Candidate) {
            if (keys_.HoldsKey(rowOf_[i], fileKey, strings_.Id(i))) row = rowOf_[i];
          } else {
            const KeyIndex::Place place = keys_.Locate(item.hash, fileKey, strings_.Id(i));
            if (place.found) row = place.row;
          }
          if (row == kNoId) {
            known_[i] = Known::No;
            continue;
          }
          rowOf_[i] = row;
          plan_[i] = Plan::Found;
          const FieldValue stored = rows_.Get(row, layout_.value);
          const std::string_view value = strings_.Value(i);
          if (stored && *stored == value) {
            plan_[i] = Plan::Same;
            continue;
          }
          if (std::optional<Replacement> replacement = adoption_.PlanReplacement(row, layout_.value, value)) {
            replacement->offset = total;
            total += replacement->size;
            planned.push_back(*replacement);
            replaced.push_back(static_cast<std::uint32_t>(i));
          }
        }
        if (replaced.empty()) continue;
        if (made.empty() || made.back().room.size - made.back().used < total) {
          made.push_back(Batch{room->Take(std::max(total, kRoom)), 0, mine.size(), mine.size()});
        }
        Batch& batch = made.back();
        for (std::size_t k = 0; k < replaced.size(); ++k) {
          Replacement& block = mine.emplace_back(planned[k]);
          block.offset += batch.used;
          adoption_.EncodeReplaced(block.row, layout_.value, strings_.Value(replaced[k]),
                                   batch.room.bytes.get() + block.offset);
          plan_[replaced[k]] = Plan::Replace;
        }
        batch.used += total;
        batch.last = mine.size();
      }
    });
    for (std::size_t piece = 0; piece < planners; ++piece) {
      for (Batch& batch : batches[piece]) {
        const std::uint32_t slab = adoption_.AdoptBlocks(std::move(batch.room.bytes), batch.room.size, batch.used);
        adopted_.push_back(slab);
        for (std::size_t k = batch.first; k < batch.last; ++k) replacements[piece][k].slab = slab;
      }
    }
    // No other string changes those rows before the one that leads their key.
    adoption_.AdoptReplacements(replacements);
  }

  // The rest in file order: strings whose rows were found but not replaced,
  // strings that repeat a key, and new keys, which are indexed at the end.
  void MergeInOrder(std::optional<std::uint32_t> blocks) {
    std::vector<FieldValue> values(rows_.FieldCount());
    const std::string& fileKey = strings_.FileKey();
    // New rows by the place of their item in hash order, so that indexing them reads
    // in order (scattered stores cost little; scattered loads wait for memory).
    std::vector<RowId> addedByRank(items_.size(), kNoId);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const PreparedStrings::Item& item = items_[i];
      RowId row = kNoId;
      switch (plan_[i]) {
        case Plan::Same:
          continue;
        case Plan::Replace:
          if (listChanged_) outcome_.changed.push_back(rowOf_[i]);
          outcome_.anyChange = true;
          continue;
        case Plan::Found:
          row = rowOf_[i];
          break;
        case Plan::Step:
          // A string that repeats a key, or one whose key no row holds.
          if (item.leader != i) row = rowOf_[item.leader];
          break;
      }
      if (row != kNoId) {
        rowOf_[i] = row;
        SetValue(row, strings_.Value(i));
        continue;
      }
      if (blocks) {
        rowOf_[i] = adoption_.AddAdopted(*blocks, strings_.BlockOffset(i));
      } else {
        std::fill(values.begin(), values.end(), std::nullopt);
        values[layout_.file] = std::string_view(fileKey);
        values[layout_.id] = strings_.Id(i);
        values[layout_.value] = strings_.Value(i);
        rowOf_[i] = rows_.Add(values);
      }
      addedByRank[rank_[i]] = rowOf_[i];
      ++outcome_.added;
      outcome_.anyChange = true;
    }
    // The index grows, if at all, once for the keys that turned out new.
    keys_.Reserve(outcome_.added);
    for (std::size_t k = 0; k < byHash_.size(); ++k) {
      if (addedByRank[k] != kNoId) keys_.AddNew(HashAt(k), addedByRank[k]);
    }
  }

  RowStore& rows_;
  RowStoreAdoption adoption_;
  KeyIndex& keys_;
  PreparedStrings& strings_;
  const std::vector<PreparedStrings::Item>& items_;
  const std::vector<std::uint64_t>& byHash_;
  const MergePlan::Layout& layout_;
  const bool keysAreNew_, listChanged_;
  std::vector<Known> known_;
  std::vector<RowId> rowOf_;         // a candidate, then the row the string went to
  std::vector<std::uint32_t> rank_;  // an item's place in hash order
  std::vector<Plan> plan_;
  std::vector<std::uint32_t> adopted_;
  MergeOutcome outcome_;
};

}  // namespace

std::shared_ptr<const MergePlan> PlanMerges(RowStore& rows, const MergePlan::Layout& layout,
                                            const MergeWidths& widths, std::span<const std::string_view> files) {
  auto plan = std::make_shared<MergePlan>();
  plan->layout = layout;
  plan->widths = widths;
  for (std::string_view file : files) {
    plan->files.emplace_back(file);
    plan->fileKeys.push_back(AssignedValue(file, widths.file));
  }
  plan->encodeAhead = rows.LiveCount() == 0 && layout.fields == rows.FieldCount() &&
                      std::max({layout.file, layout.id, layout.value}) < layout.fields;
  // Two files whose names are cut to the same text share their keys' first part.
  std::vector<std::string> keys = plan->fileKeys;
  std::sort(keys.begin(), keys.end());
  plan->keysAreNew = plan->encodeAhead && std::adjacent_find(keys.begin(), keys.end()) == keys.end();
  plan->room = RowStoreAdoption(rows).Room();
  plan->progress.changes = rows.Changes();
  plan->progress.merged.assign(files.size(), false);
  return plan;
}

MergeOutcome MergeStrings(RowStore& rows, KeyIndex& keys, PreparedStrings& strings, bool listChanged) {
  const MergePlan& plan = *strings.Plan();
  MergePlan::Progress& progress = plan.progress;
  // The plan holds while the rows changed by its own merges alone, each file once.
  if (rows.Changes() != progress.changes || progress.merged[strings.FileIndex()]) progress.broken = true;
  progress.merged[strings.FileIndex()] = true;
  const bool followed = !progress.broken;
  if (!progress.reserved) {
    progress.reserved = true;
    // The files of a batch are about the same size: room for all of them at once,
    // rather than growing the index at every file. The first file's rows are
    // encoded meanwhile: its merge waited for its reading.
    const std::size_t all = strings.Strings().size() * plan.files.size();
    platform::ParallelFor(2, followed && plan.encodeAhead ? 2 : 1, [&](std::size_t piece, std::size_t, std::size_t) {
      if (piece == 0) {
        Reserve(rows, keys, all);
      } else {
        strings.EncodeNewRows(platform::PiecesFor(strings.Items().size(), 4096, 4));
      }
    });
  }
  return ColumnMerge(rows, keys, strings, followed && plan.keysAreNew, listChanged).Run();
}

void MergeEnded(const RowStore& rows, const PreparedStrings& strings) {
  MergePlan::Progress& progress = strings.Plan()->progress;
  if (!progress.broken) progress.changes = rows.Changes();
}

}  // namespace editor
