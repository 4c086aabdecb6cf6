// TResourceTable's bulk work: a whole file's strings merged into a column in one
// step, a column emptied, the view read in a walk without a move per row. Each gives
// the outcome of the row-at-a-time operations it stands for, at a fraction of their
// cost: one lookup probe per string, no pending edit, no AfterScroll per row.
#include <algorithm>
#include <cstring>
#include <deque>

#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "platform/failures.h"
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

// The Text a stored value reads as (ReadValue), without a copy when it reads as itself.
std::string_view ReadForm(FieldValue stored, std::size_t width, std::string& scratch) {
  if (!stored) return std::string_view();
  if (stored->size() <= width && (text::CodePageIsUtf8() || IsAsciiText(*stored))) return *stored;
  scratch = ReadValue(*stored, width);
  return scratch;
}

}  // namespace

bool TResourceTable::CanMergeInBulk(std::size_t column) const {
  // Anything out of the ordinary goes the string-by-string way, which also raises
  // the failures exactly where that way raises them.
  if (state_ != RowState::Browse || readOnly_ || filterLimitsView_) return false;
  std::optional<std::size_t> fileField = fields_.Find("ResFile");
  std::optional<std::size_t> idField = fields_.Find("ResID");
  return fileField && idField && column != *fileField && column != *idField;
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
  if (strings.empty()) return;
  std::optional<std::size_t> found = fields_.Find(TextToStored(column));
  if (!found || !CanMergeInBulk(*found) || strings.size() == 1) {
    MergeOneByOne(file, strings, column);
    return;
  }
  const std::size_t field = *found;
  EnsureLookup();
  const std::size_t fileField = lookup_->FileField(), idField = lookup_->IdField();
  const std::size_t width = fields_[field].width, idWidth = fields_[idField].width;
  // All strings but the last go in bulk; the last goes the ordinary way, so that the
  // current row, the state and the AfterScroll it raises are exactly that path's.
  const std::span<const MergedString> bulk = strings.first(strings.size() - 1);
  lookup_->Reserve(bulk.size());
  rows_.Reserve(rows_.SlotCount() + bulk.size());
  const std::string fileKey = AssignedValue(file, fields_[fileField].width);
  const std::uint64_t fileHash = HashKeyFile(fileKey);
  const bool reorders = order_.UsesField(field);
  // First the keys and values as the table holds them, with their hashes; then the
  // merge, fetching the slots and rows a few strings ahead.
  struct Prepared {
    std::string_view id, value;
    std::uint32_t hash;
  };
  std::vector<Prepared> prepared(bulk.size());
  std::deque<std::string> scratch;  // the few values that had to be converted or cut
  std::string idScratch, valueScratch;
  for (std::size_t i = 0; i < bulk.size(); ++i) {
    const MergedString& s = bulk[i];
    std::string_view id = HeldForm(s.id, idWidth, s.strictUtf8, idScratch);
    if (id.data() == idScratch.data()) id = scratch.emplace_back(std::move(idScratch));
    std::string_view value = HeldForm(s.value, width, s.strictUtf8, valueScratch);
    if (value.data() == valueScratch.data()) value = scratch.emplace_back(std::move(valueScratch));
    prepared[i] = Prepared{id, value, HashKeyId(fileHash, id)};
  }
  constexpr std::size_t kSlotAhead = 16, kRowAhead = 8;
  std::vector<RowId> moved;
  std::vector<FieldValue> values(fields_.Count());
  bool changed = false;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (i + kSlotAhead < prepared.size()) lookup_->PrefetchSlot(prepared[i + kSlotAhead].hash);
    if (i + kRowAhead < prepared.size()) lookup_->PrefetchRow(prepared[i + kRowAhead].hash);
    const auto [id, value, hash] = prepared[i];
    const LookupCursor::Place place = lookup_->Locate(hash, fileKey, id);
    if (place.found) {
      FieldValue stored = rows_.Get(place.row, field);
      if (stored && *stored == value) continue;
      for (std::size_t f = 0; f < values.size(); ++f)
        values[f] = f == field ? FieldValue(value) : rows_.Get(place.row, f);
      rows_.Replace(place.row, values);  // reads the old values before it drops them
      if (reorders) moved.push_back(place.row);
    } else {
      std::fill(values.begin(), values.end(), std::nullopt);
      values[fileField] = std::string_view(fileKey);
      values[idField] = id;
      values[field] = value;
      RowId row = rows_.Add(values);
      lookup_->AddAt(place, hash, row);
      view_.Add(row);
    }
    changed = true;
  }
  view_.Requeue(moved);
  if (changed) TellViewReset();
  MergeOneByOne(file, strings.last(1), column);
}

void TResourceTable::ClearColumn(std::string_view column) {
  RequireOpen();
  PostFirst();
  const std::size_t field = fields_.IndexOf(column);
  if (readOnly_) throw platform::EDatabaseError("Cannot modify a read-only dataset");
  const bool reorders = order_.UsesField(field);
  const bool rekey = lookup_ && lookup_->IndexesField(field);
  std::vector<RowId> moved;
  std::vector<FieldValue> values(fields_.Count());
  bool changed = false;
  for (RowId row = 0; row < rows_.SlotCount(); ++row) {
    if (!rows_.IsLive(row) || !rows_.Get(row, field)) continue;
    if (rekey) lookup_->Remove(row);
    for (std::size_t f = 0; f < values.size(); ++f) values[f] = f == field ? std::nullopt : rows_.Get(row, f);
    rows_.Replace(row, values);
    if (reorders && view_.Contains(row)) moved.push_back(row);
    changed = true;
  }
  view_.Requeue(moved);
  if (changed) TellViewReset();
}

void TResourceTable::WalkView(std::span<const std::size_t> fields,
                              const std::function<bool(std::span<const std::string_view> values)>& visit) {
  RequireOpen();
  PostFirst();
  if (atEnd_) return;
  if (view_.Empty() || !current_) {
    atEnd_ = true;
    MoveAndTell();
    return;
  }
  for (std::size_t f : fields) {
    if (f >= fields_.Count()) throw platform::EDatabaseError("Field " + std::to_string(f) + " not found");
  }
  std::vector<std::string_view> values(fields.size());
  std::vector<std::string> scratch(fields.size());
  ViewOrder::Cursor cursor = CurrentCursor();
  bool stepped = false;
  for (;;) {
    const RowId row = view_.RowAt(cursor);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      values[k] = ReadForm(rows_.Get(row, fields[k]), fields_[fields[k]].width, scratch[k]);
    }
    if (!visit(values)) break;
    stepped = true;
    if (!view_.Next(cursor)) {
      atEnd_ = true;
      break;
    }
    SetCurrentAt(cursor);
    atStart_ = false;
    // The walk jumps about the heap: fetch a row a few steps ahead.
    ViewOrder::Cursor ahead = cursor;
    if (view_.Next(ahead) && view_.Next(ahead) && view_.Next(ahead) && view_.Next(ahead))
      rows_.Prefetch(view_.RowAt(ahead));
  }
  if (stepped) MoveAndTell();
}

}  // namespace editor
