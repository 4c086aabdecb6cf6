/*
 * Turns a step of row changes, or an import of whole files, into one flat byte string and back.
 * Numbers are little-endian and texts carry their length in front, so the encoders append as they
 * go and fill in the count of entries in Finish, which must come last and hands the bytes out.
 * Decoding goes through a Reader that checks each length against what is left, and a record with
 * bytes left over is refused. StepReader checks a step whole in Open and notes where each change
 * begins, so that Read can then decode single changes in any order.
 */
#include "editor/journal/change_record.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace editor::journal {
namespace {

// Stands in a text's length field for a null value, which keeps null apart from an empty text of
// length 0.
constexpr std::uint32_t kNull = 0xFFFFFFFFu;

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool U8(std::uint8_t& v) {
    std::uint64_t w;
    if (!Le(w, 1)) return false;
    v = static_cast<std::uint8_t>(w);
    return true;
  }
  bool U16(std::uint16_t& v) {
    std::uint64_t w;
    if (!Le(w, 2)) return false;
    v = static_cast<std::uint16_t>(w);
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint64_t w;
    if (!Le(w, 4)) return false;
    v = static_cast<std::uint32_t>(w);
    return true;
  }
  bool U64(std::uint64_t& v) { return Le(v, 8); }
  // A count of items that each take at least `minBytes`: bounded by what is left,
  // so a damaged count never asks for more memory than the record holds.
  bool Count(std::uint32_t& n, std::size_t minBytes) { return U32(n) && n <= Left() / minBytes; }
  bool Text(Value& v) {
    std::uint32_t n;
    if (!U32(n)) return false;
    if (n == kNull) {
      v.reset();
      return true;
    }
    if (n > Left()) return false;
    // Into the memory the value already has: a reader reused change after change
    // allocates nothing once it has seen the longest texts.
    if (v) {
      v->assign(in_.substr(at_, n));
    } else {
      v.emplace(in_.substr(at_, n));
    }
    at_ += n;
    return true;
  }
  // A name can't be null, so the marker that Text takes as a null value is a failure here.
  bool String(std::string& s) {
    std::uint32_t n;
    if (!U32(n) || n == kNull || n > Left()) return false;
    s.assign(in_.substr(at_, n));
    at_ += n;
    return true;
  }
  std::size_t At() const { return at_; }
  // Takes only a position within the record: beyond its end Left() would wrap around to a huge
  // number and the length checks would pass.
  void Seek(std::size_t at) { at_ = at; }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  std::size_t Left() const { return in_.size() - at_; }
  // Reads n bytes, lowest first: 2C 01 gives 0x2C + (0x01 << 8) = 300. When fewer are left it
  // fails before it moves the position or touches v.
  bool Le(std::uint64_t& v, int n) {
    if (Left() < static_cast<std::size_t>(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(in_[at_ + i])) << (8 * i);
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  std::string_view in_;
  std::size_t at_ = 0;
};

// The kinds are checked as raw bytes, before the cast to the enum, so no decoded step or change
// holds a kind outside its range.
bool ValidStepKind(std::uint8_t k) { return k >= 1 && k <= 5; }
bool ValidChangeKind(std::uint8_t k) { return k >= 1 && k <= 3; }

}  // namespace

StepEncoder::StepEncoder(StepKind kind) {
  out_.push_back(static_cast<char>(kind));
  out_.append(4, '\0');  // the count, filled in by Finish
}

namespace {

// n is at most 8, the size of the buffer.
void PutLe(std::string& out, std::uint64_t v, int n) {
  char bytes[8];
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(bytes, static_cast<std::size_t>(n));
}

// Writes over the four bytes at `at` that PutLe(out, ..., 4) put there.
void SetLe32(std::string& out, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutBytes(std::string& out, std::string_view s) {
  PutLe(out, s.size(), 4);
  out.append(s);
}

void PutText(std::string& out, std::optional<std::string_view> v) {
  if (v) {
    PutBytes(out, *v);
  } else {
    PutLe(out, kNull, 4);
  }
}

}  // namespace

// Writes only the fields that differ; when none does, it returns false and the step stays as it
// was. The first pass counts them because the count stands before the cells. Before {a, b, c} and
// after {a, x, c} give a count of 1, then field 1 with "b" and "x". Fields beyond the shorter of
// the two spans are not compared.
bool StepEncoder::AddEdit(std::string_view file, std::string_view id, std::span<const Value> before,
                          std::span<const Value> after) {
  const std::size_t fields = std::min(before.size(), after.size());
  std::uint32_t changed = 0;
  for (std::size_t f = 0; f < fields; ++f) changed += before[f] != after[f];
  if (changed == 0) return false;
  out_.push_back(static_cast<char>(RowChange::Kind::Edit));
  PutBytes(out_, file);
  PutBytes(out_, id);
  PutLe(out_, changed, 4);
  for (std::size_t f = 0; f < fields; ++f) {
    if (before[f] == after[f]) continue;
    PutLe(out_, f, 2);
    PutText(out_, before[f]);
    PutText(out_, after[f]);
  }
  ++count_;
  return true;
}

void StepEncoder::AddRow(RowChange::Kind kind, std::string_view file, std::string_view id, std::uint64_t position,
                         std::span<const Value> values) {
  out_.push_back(static_cast<char>(kind));
  PutBytes(out_, file);
  PutBytes(out_, id);
  PutLe(out_, position, 8);
  PutLe(out_, values.size(), 4);
  for (const Value& value : values) PutText(out_, value);
  ++count_;
}

// Writes a change as it stands: unlike the AddEdit that compares values, it keeps an edit's cells
// even if before and after are equal, so a decoded step encodes to the same changes.
void StepEncoder::Add(const RowChange& change) {
  if (change.kind != RowChange::Kind::Edit) {
    AddRow(change.kind, change.file, change.id, change.position, change.values);
    return;
  }
  out_.push_back(static_cast<char>(change.kind));
  PutBytes(out_, change.file);
  PutBytes(out_, change.id);
  PutLe(out_, change.cells.size(), 4);
  for (const CellChange& cell : change.cells) {
    PutLe(out_, cell.field, 2);
    PutText(out_, cell.before);
    PutText(out_, cell.after);
  }
  ++count_;
}

// Grows the string once to the exact size and fills it in place. EditBytes and WriteEdit must
// agree to the byte: a change of the layout in one has to be made in the other, and in Add and
// DecodeChange.
void StepEncoder::AddEdit(std::string_view file, std::string_view id, std::span<const CellView> cells) {
  const std::size_t at = out_.size();
  out_.resize(at + EditBytes(file, id, cells));
  WriteEdit(out_.data() + at, file, id, cells);
  ++count_;
}

namespace {

// Writes without a bounds check and returns the place after the last byte; the caller must have
// made the room.
char* WriteLe(char* out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) *out++ = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

char* WriteText(char* out, std::optional<std::string_view> text) {
  if (!text) return WriteLe(out, kNull, 4);
  out = WriteLe(out, text->size(), 4);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text->empty()) std::memcpy(out, text->data(), text->size());
  return out + text->size();
}

}  // namespace

// Kind, two names with their lengths and the cell count, then per cell its field and two texts
// with their lengths. A 5-byte file and a 2-byte id make 1 + 4 + 5 + 4 + 2 + 4 = 20; a cell from
// "ab" to null adds 2 + 4 + 2 + 4 + 0 = 12, so 32 in all.
std::size_t StepEncoder::EditBytes(std::string_view file, std::string_view id, std::span<const CellView> cells) {
  std::size_t bytes = 1 + 4 + file.size() + 4 + id.size() + 4;
  for (const CellView& cell : cells) {
    bytes += 2 + 4 + (cell.before ? cell.before->size() : 0) + 4 + (cell.after ? cell.after->size() : 0);
  }
  return bytes;
}

char* StepEncoder::WriteEdit(char* out, std::string_view file, std::string_view id, std::span<const CellView> cells) {
  *out++ = static_cast<char>(RowChange::Kind::Edit);
  out = WriteText(out, file);
  out = WriteText(out, id);
  out = WriteLe(out, cells.size(), 4);
  for (const CellView& cell : cells) {
    out = WriteLe(out, cell.field, 2);
    out = WriteText(out, cell.before);
    out = WriteText(out, cell.after);
  }
  return out;
}

// Gives a step with its head filled in and `bytes` zero bytes behind it, room for changes written
// in place as WriteEdit does. Count and size must match what is then written, or decoding refuses
// the step.
std::string StepEncoder::Framed(StepKind kind, std::uint32_t count, std::size_t bytes) {
  std::string out(kHeadBytes + bytes, '\0');
  out[0] = static_cast<char>(kind);
  WriteLe(out.data() + 1, count, 4);
  return out;
}

// The count goes into the four bytes the constructor left after the kind. The buffer is moved out,
// so the encoder is spent afterwards.
std::string StepEncoder::Finish() {
  for (int i = 0; i < 4; ++i) out_[1 + i] = static_cast<char>((count_ >> (8 * i)) & 0xFF);
  return std::move(out_);
}

std::string EncodeStep(const Step& step) {
  StepEncoder encoder(step.kind);
  for (const RowChange& change : step.changes) encoder.Add(change);
  return encoder.Finish();
}

namespace {

// `change` may be reused from an earlier call, so the members the other kind of change uses are
// reset here; otherwise an edit could still show the values of a deleted row.
bool DecodeChange(Reader& r, RowChange& change) {
  std::uint8_t changeKind;
  if (!r.U8(changeKind) || !ValidChangeKind(changeKind) || !r.String(change.file) || !r.String(change.id)) {
    return false;
  }
  change.kind = static_cast<RowChange::Kind>(changeKind);
  std::uint32_t n;
  if (change.kind == RowChange::Kind::Edit) {
    // A cell takes at least 10 bytes: 2 for the field and 4 for each text's length.
    if (!r.Count(n, 10)) return false;
    change.cells.resize(n);
    change.position = 0;
    change.values.clear();
    for (CellChange& cell : change.cells) {
      if (!r.U16(cell.field) || !r.Text(cell.before) || !r.Text(cell.after)) return false;
    }
  } else {
    if (!r.U64(change.position) || !r.Count(n, 4)) return false;
    change.values.resize(n);
    change.cells.clear();
    for (Value& value : change.values) {
      if (!r.Text(value)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Step> DecodeStep(std::string_view bytes) {
  Reader r(bytes);
  Step step;
  std::uint8_t kind;
  std::uint32_t count;
  // 9 bytes are the kind and the two name lengths, less than any whole change takes, so the bound
  // never refuses a good record.
  if (!r.U8(kind) || !ValidStepKind(kind) || !r.Count(count, 9)) return std::nullopt;
  step.kind = static_cast<StepKind>(kind);
  step.changes.resize(count);
  for (RowChange& change : step.changes) {
    if (!DecodeChange(r, change)) return std::nullopt;
  }
  if (!r.AtEnd()) return std::nullopt;
  return step;
}

bool StepReader::Open(std::string_view bytes) {
  bytes_ = bytes;
  offsets_.clear();
  Reader r(bytes);
  std::uint8_t kind;
  std::uint32_t count;
  if (!r.U8(kind) || !ValidStepKind(kind) || !r.Count(count, 9)) return false;
  kind_ = static_cast<StepKind>(kind);
  offsets_.reserve(count);
  // One change serves for the whole pass, as only the offsets are kept; its strings reuse their
  // memory.
  RowChange scratch;
  for (std::uint32_t i = 0; i < count; ++i) {
    offsets_.push_back(r.At());
    if (!DecodeChange(r, scratch)) return false;
  }
  if (!r.AtEnd()) {
    offsets_.clear();
    return false;
  }
  return true;
}

// Decodes just the one change, starting at its noted offset; an index outside the step throws from
// at(). Needs an Open that succeeded.
void StepReader::Read(std::size_t index, RowChange& change) const {
  Reader r(bytes_);
  r.Seek(offsets_.at(index));
  DecodeChange(r, change);  // checked whole by Open
}

ImportEncoder::ImportEncoder(const ImportRecord& import, std::size_t fileBytes)
    : emptyColumnFirst_(import.emptyColumnFirst) {
  // Sized once: growing a string of a language's files would hold each size before.
  out_.reserve(import.language.size() + import.column.size() + fileBytes + 64);
  PutBytes(out_, import.language);
  PutBytes(out_, import.column);
  // The names before it vary in length, so the count's place is noted for Finish.
  countAt_ = out_.size();
  PutLe(out_, 0, 4);
}

void ImportEncoder::Add(std::string_view name, std::optional<std::string_view> bytes) {
  PutBytes(out_, name);
  PutText(out_, bytes);
  ++count_;
}

// Lets `read` append the file's bytes straight to the record, which saves a second copy of them.
// The size is written as 0 first and corrected afterwards: with sizeAt 40 and 144 bytes in the
// end, it is 144 - 40 - 4 = 100. `read` must leave what is already in the string alone.
bool ImportEncoder::AddRead(std::string_view name, const std::function<void(std::string&)>& read) {
  PutBytes(out_, name);
  ++count_;
  const std::size_t sizeAt = out_.size();
  PutLe(out_, 0, 4);
  try {
    read(out_);
  } catch (const std::exception&) {
    // Drops the size and whatever was read before the failure; the name stays, counted, with null
    // for its bytes.
    out_.resize(sizeAt);
    PutLe(out_, kNull, 4);
    return false;
  }
  const std::size_t size = out_.size() - sizeAt - 4;
  SetLe32(out_, sizeAt, size);
  return true;
}

std::string ImportEncoder::Finish() {
  SetLe32(out_, countAt_, count_);
  out_.push_back(static_cast<char>(emptyColumnFirst_ ? 1 : 0));
  return std::move(out_);
}

std::string EncodeImport(const ImportRecord& import) {
  std::size_t fileBytes = 0;
  // The 8 are the two length fields, of the name and of the bytes.
  for (const ImportedFile& file : import.files) fileBytes += file.name.size() + (file.bytes ? file.bytes->size() : 0) + 8;
  ImportEncoder encoder(import, fileBytes);
  for (const ImportedFile& file : import.files) encoder.Add(file.name, file.bytes);
  return encoder.Finish();
}

std::optional<ImportRecord> DecodeImport(std::string_view bytes) {
  Reader r(bytes);
  ImportRecord import;
  std::uint32_t count;
  if (!r.String(import.language) || !r.String(import.column) || !r.Count(count, 8)) return std::nullopt;
  import.files.resize(count);
  for (ImportedFile& file : import.files) {
    if (!r.String(file.name) || !r.Text(file.bytes)) return std::nullopt;
  }
  std::uint8_t emptied;
  // The flag is written as 0 or 1, so another value means a damaged record.
  if (!r.U8(emptied) || emptied > 1 || !r.AtEnd()) return std::nullopt;
  import.emptyColumnFirst = emptied == 1;
  return import;
}

namespace {

// `first` is looked at only for a single change of the other kinds, which is named, as in "edit of
// file/id"; several give "3 changes".
std::string Describe(StepKind kind, std::size_t count, const RowChange* first) {
  if (kind == StepKind::CopyIntoBlanks) {
    return "copy of originals into " + std::to_string(count) + (count == 1 ? " blank" : " blanks");
  }
  if (kind == StepKind::Replacement) return "replacement in " + std::to_string(count) + (count == 1 ? " text" : " texts");
  if (count != 1 || !first) return std::to_string(count) + " changes";
  const char* what = first->kind == RowChange::Kind::Edit       ? "edit of "
                     : first->kind == RowChange::Kind::Deletion ? "deletion of "
                                                                : "addition of ";
  return what + first->file + "/" + first->id;
}

}  // namespace

std::string DescribeStep(const Step& step) {
  return Describe(step.kind, step.changes.size(), step.changes.empty() ? nullptr : &step.changes.front());
}

std::string DescribeStep(const StepReader& step) {
  // With several changes none is named, so none is decoded.
  if (step.Count() != 1) return Describe(step.Kind(), step.Count(), nullptr);
  RowChange first;
  step.Read(0, first);
  return Describe(step.Kind(), 1, &first);
}

}  // namespace editor::journal
