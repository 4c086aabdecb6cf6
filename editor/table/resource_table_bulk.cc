// TResourceTable's bulk work: a whole file's strings merged into a column in one
// step, a column emptied, the view read in a walk without a move per row. Each gives
// the outcome of the row-at-a-time operations it stands for, at a fraction of their
// cost: one lookup probe per string, no pending edit, no AfterScroll per row.
#include <algorithm>
#include <cstring>
#include <deque>

#include "editor/table/prepared_strings.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "editor/table/view_prefetch.h"
#include "platform/failures.h"
#include "platform/parallel_for.h"
#include "text/utf8.h"

namespace editor {
namespace {

// The value an assignment of `text` stores (AssignedValue), without a copy when the
// text can be held as it is.
std::string_view HeldForm(std::string_view text, std::size_t width, bool strict, std::string& scratch) {
  if (strict && text.size() <= width && text::CodePageIsUtf8()) return text;
  if (text.size() <= width && (text.empty() || std::memchr(text.data(), '\0', text.size()) == nullptr) &&
      (IsAsciiText(text) || (text::CodePageIsUtf8() && text::IsStrictUtf8(text)))) {
    return text;
  }
  scratch = AssignedValue(text, width);
  return scratch;
}

// Hash and index of each item, (hash << 32) | index, in the order of the hashes,
// equal hashes in index order: a radix sort, four passes of eight bits, over
// packed pairs so that every pass reads in order.
template <typename Item>
std::vector<std::uint64_t> OrderByHash(const std::vector<Item>& items) {
  std::vector<std::uint64_t> order(items.size()), other(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = (std::uint64_t{items[i].hash} << 32) | i;
  for (int shift = 32; shift < 64; shift += 8) {
    std::size_t counts[257] = {};
    for (std::uint64_t pair : order) ++counts[((pair >> shift) & 255) + 1];
    for (std::size_t k = 1; k < 257; ++k) counts[k] += counts[k - 1];
    for (std::uint64_t pair : order) other[counts[(pair >> shift) & 255]++] = pair;
    order.swap(other);
  }
  return order;
}

}  // namespace

PreparedStrings::PreparedStrings(std::string_view file, std::span<const TResourceTable::MergedString> strings,
                                 MergeWidths widths, std::optional<NewRowLayout> newRows)
    : file_(file), strings_(strings), widths_(widths), fileKey_(AssignedValue(file, widths.file)) {
  if (strings.size() < 2) return;
  const std::span<const TResourceTable::MergedString> bulk = strings.first(strings.size() - 1);
  const std::uint64_t fileHash = HashKeyFile(fileKey_);
  items_.resize(bulk.size());
  std::string idScratch, valueScratch;
  for (std::size_t i = 0; i < bulk.size(); ++i) {
    const TResourceTable::MergedString& s = bulk[i];
    std::string_view id = HeldForm(s.id, widths.id, s.strictUtf8, idScratch);
    std::string_view value = HeldForm(s.value, widths.value, s.strictUtf8, valueScratch);
    std::uint32_t held = kAsRead;
    if (id.data() == idScratch.data() || value.data() == valueScratch.data()) {
      if (id.data() == idScratch.data()) id = scratch_.emplace_back(std::move(idScratch));
      if (value.data() == valueScratch.data()) value = scratch_.emplace_back(std::move(valueScratch));
      held = static_cast<std::uint32_t>(held_.size());
      held_.push_back(Held{id, value});
    }
    items_[i] = Item{HashKeyId(fileHash, id), static_cast<std::uint32_t>(i), held};
  }
  byHash_ = OrderByHash(items_);
  // Strings of one key have one hash, so they lie together in hash order.
  std::vector<std::uint32_t> firsts;
  for (std::size_t run = 0; run < byHash_.size();) {
    const std::uint64_t hash = byHash_[run] >> 32;
    std::size_t end = run + 1;
    while (end < byHash_.size() && (byHash_[end] >> 32) == hash) ++end;
    if (end - run > 1) {
      firsts.clear();
      for (std::size_t k = run; k < end; ++k) {
        Item& item = items_[static_cast<std::uint32_t>(byHash_[k])];
        auto same =
            std::find_if(firsts.begin(), firsts.end(), [&](std::uint32_t f) { return Id(f) == Id(item.leader); });
        if (same == firsts.end()) {
          firsts.push_back(item.leader);
        } else {
          item.leader = *same;
        }
      }
    }
    run = end;
  }
  if (newRows) EncodeNewRows(*newRows);
}

void PreparedStrings::EncodeNewRows(const NewRowLayout& layout, std::size_t pieces) {
  if (layout.fields == 0 || std::max({layout.file, layout.id, layout.value}) >= layout.fields) return;
  auto fill = [&](std::vector<FieldValue>& values, std::size_t i) {
    values[layout.file] = std::string_view(fileKey_);
    values[layout.id] = Id(i);
    values[layout.value] = Value(i);
  };
  std::vector<FieldValue> values(layout.fields);
  blockOffset_.assign(items_.size(), 0);
  std::size_t total = 0, text = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].leader != i) continue;
    fill(values, i);
    blockOffset_[i] = total;
    total += RowStore::EncodedSize(values);
    for (const FieldValue& value : values) text += value ? value->size() : 0;
  }
  RowStore::Room room = RowStore::TakeRoom(total);
  blocks_ = std::move(room.bytes);
  blocksRoom_ = room.size;
  // The blocks lie apart, so stretches of them are written at once.
  platform::ParallelFor(items_.size(), pieces, [&](std::size_t, std::size_t begin, std::size_t end) {
    std::vector<FieldValue> own(layout.fields);
    for (std::size_t i = begin; i < end; ++i) {
      if (items_[i].leader != i) continue;
      fill(own, i);
      RowStore::EncodeAt(blocks_.get() + blockOffset_[i], own);
    }
  });
  blocksSize_ = total;
  blocksTextBytes_ = text;
  newRows_ = layout;
}

bool TResourceTable::CanMergeInBulk(std::size_t column) const {
  // Anything out of the ordinary goes the string-by-string way, which also raises
  // the failures exactly where that way raises them.
  if (state_ != RowState::Browse || readOnly_ || filterLimitsView_) return false;
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  return fileField && idField && column != *fileField && column != *idField;
}

std::optional<MergeWidths> TResourceTable::WidthsForMerge(std::string_view column) const {
  if (!open_) return std::nullopt;
  std::optional<std::size_t> field = fields_.Find(TextToStored(column));
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  if (!field || !fileField || !idField) return std::nullopt;
  return MergeWidths{fields_[*fileField].width, fields_[*idField].width, fields_[*field].width};
}

std::optional<NewRowLayout> TResourceTable::LayoutForNewRows(std::string_view column) const {
  if (!open_ || rows_.LiveCount() != 0) return std::nullopt;
  std::optional<std::size_t> field = fields_.Find(TextToStored(column));
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  if (!field || !fileField || !idField) return std::nullopt;
  return NewRowLayout{fields_.Count(), *fileField, *idField, *field};
}

void TResourceTable::MergeOneByOne(std::string_view file, std::span<const MergedString> strings,
                                   std::string_view column) {
  for (const MergedString& s : strings) {
    if (FindRow(file, s.id)) {
      BeginEdit();
      SetFieldText(column, s.value);
    } else {
      BeginInsert();
      SetFieldText("ResFile", file);
      SetFieldText("ResID", s.id);
      SetFieldText(column, s.value);
    }
    PostRow();
  }
}

void TResourceTable::MergeColumn(std::string_view file, std::span<const MergedString> strings,
                                 std::string_view column) {
  RequireOpen();
  std::optional<MergeWidths> widths = WidthsForMerge(column);
  if (!widths || strings.size() < 2) {
    MergeOneByOne(file, strings, column);
    return;
  }
  MergeColumn(PreparedStrings(file, strings, *widths), column);
}

void TResourceTable::MergeColumn(const PreparedStrings& prepared, std::string_view column) {
  RequireOpen();
  const std::span<const MergedString> strings = prepared.Strings();
  if (strings.empty()) return;
  std::optional<std::size_t> found = fields_.Find(TextToStored(column));
  if (!found || !CanMergeInBulk(*found) || strings.size() == 1 || WidthsForMerge(column) != prepared.Widths()) {
    MergeOneByOne(prepared.File(), strings, column);
    return;
  }
  const std::size_t field = *found;
  EnsureLookup();
  const std::size_t fileField = lookup_->FileField(), idField = lookup_->IdField();
  const std::vector<PreparedStrings::Item>& items = prepared.Items();
  const std::vector<std::uint64_t>& byHash = prepared.ByHash();
  const std::string& fileKey = prepared.FileKey();
  // All strings but the last go in bulk; the last goes the ordinary way, so that the
  // current row, the state and the AfterScroll it raises are exactly that path's.
  const bool reorders = order_.UsesField(field);

  // The lookups go in the order of the keys' hashes, which walks the lookup slots
  // from one end to the other instead of jumping about them. The rows are then read
  // and written in the file's order, and the new keys indexed in hash order again.
  auto hashAt = [&](std::size_t k) { return static_cast<std::uint32_t>(byHash[k] >> 32); };
  auto indexAt = [&](std::size_t k) { return static_cast<std::uint32_t>(byHash[k]); };
  constexpr RowId kNone = 0xFFFFFFFF;
  enum class Known : std::uint8_t { No, Candidate, Ambiguous };
  std::vector<Known> known;
  std::vector<RowId> rowOf;         // a candidate, then the row the string went to
  std::vector<std::uint32_t> rank;  // an item's place in hash order
  auto track = [&] {
    known.assign(items.size(), Known::No);
    rowOf.assign(items.size(), kNone);
    rank.resize(items.size());
  };
  std::size_t surelyNew = 0;
  if (prepared.KeysAreNew()) {
    surelyNew = items.size();  // no row holds any of the keys: nothing to look up
  } else {
    track();
    // In stretches of the hash order on several threads; a run of equal hashes
    // belongs to the stretch it begins in.
    const std::size_t pieces = platform::PiecesFor(byHash.size());
    std::vector<std::size_t> newIn(pieces, 0);
    platform::ParallelFor(byHash.size(), pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
      std::size_t run = begin;
      while (run > 0 && run < end && hashAt(run) == hashAt(run - 1)) ++run;
      while (run < end) {
        const std::uint32_t hash = hashAt(run);
        const LookupCursor::Candidate candidate = lookup_->CandidateFor(hash);
        const Known kind = candidate.matches == 0   ? Known::No
                           : candidate.matches == 1 ? Known::Candidate
                                                    : Known::Ambiguous;
        for (; run < byHash.size() && hashAt(run) == hash; ++run) {
          known[indexAt(run)] = kind;
          rank[indexAt(run)] = static_cast<std::uint32_t>(run);
          rowOf[indexAt(run)] = candidate.row;
          if (kind == Known::No) ++newIn[piece];
        }
      }
    });
    for (std::size_t n : newIn) surelyNew += n;
  }
  // Room for the rows that are new for certain; a file merged into rows it already
  // has (a second language) grows nothing.
  rows_.Reserve(rows_.SlotCount() + surelyNew);
  // Rows encoded with the strings are taken over when they were encoded for this
  // table's layout and most of them are new; else they are encoded here.
  std::optional<std::uint32_t> adopted;
  if (prepared.NewRows() == NewRowLayout{fields_.Count(), fileField, idField, field} &&
      surelyNew * 4 >= items.size() * 3) {
    adopted = rows_.AdoptBlocks(prepared.TakeBlocks(), prepared.BlocksRoom(), prepared.BlocksSize());
  }
  struct EndAdopted {
    RowStore& rows;
    std::vector<std::uint32_t> slabs;
    ~EndAdopted() {
      for (std::uint32_t slab : slabs) rows.EndAdopted(slab);
    }
  } endAdopted{rows_, {}};
  if (adopted) endAdopted.slabs.push_back(*adopted);
  std::vector<RowId> moved;
  if (adopted && prepared.KeysAreNew()) {
    MergeNewKeys(prepared, field, *adopted, column);
    return;
  }
  if (prepared.KeysAreNew()) {
    track();
    for (std::size_t k = 0; k < byHash.size(); ++k) rank[indexAt(k)] = static_cast<std::uint32_t>(k);
  }
  // The strings that lead their keys find their rows, and the blocks SetField would
  // make for those rows are made, on several threads: nothing changes the table
  // meanwhile, and no two of them share a row. The rest then goes in file order.
  constexpr std::size_t kAhead = 8;
  enum class Plan : std::uint8_t { Step, Found, Same, Replace };
  std::vector<Plan> plan(items.size(), Plan::Step);
  // Each stretch fills buffers (kept room where there is some) with its blocks.
  struct Batch {
    RowStore::Room room;
    std::size_t used;
    std::size_t first, last;  // the stretch's replacements whose blocks it holds
  };
  const std::size_t planners = platform::PiecesFor(items.size());
  std::vector<std::vector<Batch>> batches(planners);
  std::vector<std::vector<RowStore::Replacement>> replacements(planners);
  platform::ParallelFor(items.size(), planners, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    constexpr std::size_t kBatch = 4096;  // its rows are read again while still cached
    constexpr std::size_t kRoom = 1 << 20;
    std::vector<std::uint32_t> replaced;
    // A batch's plans, kept small while its rows are read (written straight into
    // `mine`, they cost the second language a sixth more, measured).
    std::vector<RowStore::Replacement> planned;
    std::vector<Batch>& made = batches[piece];
    std::vector<RowStore::Replacement>& mine = replacements[piece];
    mine.reserve(end - begin);
    for (std::size_t from = begin; from < end; from += kBatch) {
      const std::size_t to = std::min(end, from + kBatch);
      replaced.clear();
      planned.clear();
      std::size_t total = 0;
      for (std::size_t i = from; i < to; ++i) {
        if (i + kAhead < to && known[i + kAhead] == Known::Candidate) rows_.Prefetch(rowOf[i + kAhead]);
        const PreparedStrings::Item& item = items[i];
        if (item.leader != i || known[i] == Known::No) continue;
        RowId row = kNone;
        if (known[i] == Known::Candidate) {
          if (lookup_->HoldsKey(rowOf[i], fileKey, prepared.Id(i))) row = rowOf[i];
        } else {
          const LookupCursor::Place place = lookup_->Locate(item.hash, fileKey, prepared.Id(i));
          if (place.found) row = place.row;
        }
        if (row == kNone) {
          known[i] = Known::No;
          continue;
        }
        rowOf[i] = row;
        plan[i] = Plan::Found;
        FieldValue stored = rows_.Get(row, field);
        const std::string_view value = prepared.Value(i);
        if (stored && *stored == value) {
          plan[i] = Plan::Same;
          continue;
        }
        if (std::optional<RowStore::Replacement> replacement = rows_.PlanReplacement(row, field, value)) {
          replacement->offset = total;
          total += replacement->size;
          planned.push_back(*replacement);
          replaced.push_back(static_cast<std::uint32_t>(i));
        }
      }
      if (replaced.empty()) continue;
      if (made.empty() || made.back().room.size - made.back().used < total) {
        made.push_back(Batch{RowStore::TakeRoom(std::max(total, kRoom)), 0, mine.size(), mine.size()});
      }
      Batch& batch = made.back();
      for (std::size_t k = 0; k < replaced.size(); ++k) {
        RowStore::Replacement& block = mine.emplace_back(planned[k]);
        block.offset += batch.used;
        rows_.EncodeReplaced(block.row, field, prepared.Value(replaced[k]), batch.room.bytes.get() + block.offset);
        plan[replaced[k]] = Plan::Replace;
      }
      batch.used += total;
      batch.last = mine.size();
    }
  });
  for (std::size_t piece = 0; piece < planners; ++piece) {
    for (Batch& batch : batches[piece]) {
      const std::uint32_t slab = rows_.AdoptBlocks(std::move(batch.room.bytes), batch.room.size, batch.used);
      endAdopted.slabs.push_back(slab);
      for (std::size_t k = batch.first; k < batch.last; ++k) replacements[piece][k].slab = slab;
    }
  }
  // No two of those rows are the same, and no other string changes them before
  // the one that leads their key: they take their blocks at once.
  rows_.AdoptReplacements(replacements);

  std::vector<FieldValue> values(fields_.Count());
  // New rows by the place of their item in hash order, so that indexing them reads
  // in order (scattered stores cost little; scattered loads wait for memory).
  std::vector<RowId> addedByRank(items.size(), kNone);
  std::size_t added = 0;
  bool changed = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PreparedStrings::Item& item = items[i];
    RowId row = kNone;
    switch (plan[i]) {
      case Plan::Same:
        continue;
      case Plan::Replace:
        if (reorders) moved.push_back(rowOf[i]);
        changed = true;
        continue;
      case Plan::Found:
        row = rowOf[i];
        break;
      case Plan::Step:
        // A string that repeats a key, or one whose key no row holds.
        if (item.leader != i) row = rowOf[item.leader];
        break;
    }
    if (row != kNone) {
      rowOf[i] = row;
      FieldValue stored = rows_.Get(row, field);
      if (stored && *stored == prepared.Value(i)) continue;
      rows_.SetField(row, field, prepared.Value(i));
      if (reorders) moved.push_back(row);
    } else {
      if (adopted) {
        rowOf[i] = rows_.AddAdopted(*adopted, prepared.BlockOffset(i));
      } else {
        std::fill(values.begin(), values.end(), std::nullopt);
        values[fileField] = std::string_view(fileKey);
        values[idField] = prepared.Id(i);
        values[field] = prepared.Value(i);
        rowOf[i] = rows_.Add(values);
      }
      addedByRank[rank[i]] = rowOf[i];
      ++added;
      view_.Add(rowOf[i]);
    }
    changed = true;
  }
  // The index grows, if at all, once for the keys that turned out new.
  lookup_->Reserve(added);
  for (std::size_t k = 0; k < byHash.size(); ++k) {
    if (addedByRank[k] != kNone) lookup_->AddNew(hashAt(k), addedByRank[k]);
  }
  view_.Requeue(moved);
  if (changed) TellViewReset();
  MergeOneByOne(prepared.File(), strings.last(1), column);
}

void TResourceTable::MergeNewKeys(const PreparedStrings& prepared, std::size_t field, std::uint32_t slab,
                                  std::string_view column) {
  // Every string that leads its key adds a row, in file order: all of them go in at
  // once, then the strings that repeat a key give its row their values.
  const std::vector<PreparedStrings::Item>& items = prepared.Items();
  const std::vector<std::uint64_t>& byHash = prepared.ByHash();
  constexpr RowId kNone = 0xFFFFFFFF;
  std::vector<std::size_t> offsets;
  offsets.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].leader == i) offsets.push_back(prepared.BlockOffset(i));
  }
  const RowId first = rows_.AddAdoptedRun(slab, offsets, prepared.BlocksSize(), prepared.BlocksTextBytes());
  view_.AddRun(first, offsets.size());
  const bool repeats = offsets.size() != items.size();
  std::vector<RowId> leaderRow;
  if (repeats) {
    leaderRow.assign(items.size(), kNone);
    RowId next = first;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].leader == i) leaderRow[i] = next++;
    }
  }
  auto rowOfLeader = [&](std::size_t i) { return repeats ? leaderRow[i] : first + static_cast<RowId>(i); };
  lookup_->Reserve(offsets.size());
  // In hash order the slots are walked from one end to the other; the items lie
  // scattered in that order, so only the small array of rows is read.
  for (const std::uint64_t pair : byHash) {
    const RowId row = rowOfLeader(static_cast<std::uint32_t>(pair));
    if (row != kNone) lookup_->AddNew(static_cast<std::uint32_t>(pair >> 32), row);
  }
  const bool reorders = order_.UsesField(field);
  std::vector<RowId> moved;
  for (std::size_t i = 0; repeats && i < items.size(); ++i) {
    if (items[i].leader == i) continue;
    const RowId row = rowOfLeader(items[i].leader);
    FieldValue stored = rows_.Get(row, field);
    if (stored && *stored == prepared.Value(i)) continue;
    rows_.SetField(row, field, prepared.Value(i));
    if (reorders) moved.push_back(row);
  }
  view_.Requeue(moved);
  TellViewReset();
  MergeOneByOne(prepared.File(), prepared.Strings().last(1), column);
}

void TResourceTable::ReserveForMerge(std::size_t rows) {
  if (!open_) return;
  // Rows the table holds already are likely the ones the files name (another
  // language of the same strings): room only for the rest.
  const std::size_t beyond = rows > rows_.LiveCount() ? rows - rows_.LiveCount() : 0;
  if (beyond == 0) return;
  EnsureLookup();
  if (lookup_) lookup_->Reserve(beyond);
  rows_.Reserve(rows_.SlotCount() + beyond);
}

void TResourceTable::ClearColumn(std::string_view column) {
  RequireOpen();
  PostFirst();
  const std::size_t field = fields_.IndexOf(column);
  if (readOnly_) throw platform::EDatabaseError("Cannot modify a read-only dataset");
  const bool reorders = order_.UsesField(field);
  const bool rekey = lookup_ && lookup_->IndexesField(field);
  std::vector<RowId> moved;
  bool changed = false;
  for (RowId row = 0; row < rows_.SlotCount(); ++row) {
    if (!rows_.IsLive(row) || !rows_.Get(row, field)) continue;
    if (rekey) lookup_->Remove(row);
    rows_.ClearField(row, field);
    if (reorders && view_.Contains(row)) moved.push_back(row);
    changed = true;
  }
  view_.Requeue(moved);
  if (changed) TellViewReset();
}

bool TResourceTable::BeginWalk() {
  RequireOpen();
  PostFirst();
  if (atEnd_) return false;
  if (view_.Empty() || !current_) {
    atEnd_ = true;  // an empty view, or no current row: the walk ends at once
    MoveAndTell();
    return false;
  }
  return true;
}

void TResourceTable::WalkView(std::span<const std::size_t> fields,
                              const std::function<bool(std::span<const std::string_view> values)>& visit) {
  if (!BeginWalk()) return;
  for (std::size_t f : fields) {
    if (f >= fields_.Count()) throw platform::EDatabaseError("Field " + std::to_string(f) + " not found");
  }
  std::vector<std::string_view> values(fields.size());
  std::vector<std::string> scratch(fields.size());
  ViewOrder::Cursor cursor = CurrentCursor();
  ViewPrefetch ahead(view_, rows_, cursor);
  bool stepped = false;
  for (;;) {
    const RowId row = view_.RowAt(cursor);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      values[k] = ReadValueView(rows_.Get(row, fields[k]), fields_[fields[k]].width, scratch[k]);
    }
    if (!visit(values)) break;
    stepped = true;
    if (!view_.Next(cursor)) {
      atEnd_ = true;
      break;
    }
    SetCurrentAt(cursor);
    atStart_ = false;
    ahead.Step();
  }
  if (stepped) MoveAndTell();
}

}  // namespace editor
