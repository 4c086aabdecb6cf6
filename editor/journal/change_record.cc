#include "editor/journal/change_record.h"

#include <cstring>
#include <limits>

namespace editor::journal {
namespace {

constexpr std::uint32_t kNull = 0xFFFFFFFFu;

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U64(std::uint64_t v) { Le(v, 8); }
  void Bytes(std::string_view s) {
    U32(static_cast<std::uint32_t>(s.size()));
    out_.append(s);
  }
  void Text(const Value& v) {
    if (v) {
      Bytes(*v);
    } else {
      U32(kNull);
    }
  }
  std::string Take() { return std::move(out_); }

 private:
  void Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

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
    v.emplace(in_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool String(std::string& s) {
    Value v;
    if (!Text(v) || !v) return false;
    s = std::move(*v);
    return true;
  }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  std::size_t Left() const { return in_.size() - at_; }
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

bool ValidStepKind(std::uint8_t k) { return k >= 1 && k <= 4; }
bool ValidChangeKind(std::uint8_t k) { return k >= 1 && k <= 3; }

}  // namespace

std::string EncodeStep(const Step& step) {
  Writer w;
  w.U8(static_cast<std::uint8_t>(step.kind));
  w.U32(static_cast<std::uint32_t>(step.changes.size()));
  for (const RowChange& change : step.changes) {
    w.U8(static_cast<std::uint8_t>(change.kind));
    w.Bytes(change.file);
    w.Bytes(change.id);
    if (change.kind == RowChange::Kind::Edit) {
      w.U32(static_cast<std::uint32_t>(change.cells.size()));
      for (const CellChange& cell : change.cells) {
        w.U16(cell.field);
        w.Text(cell.before);
        w.Text(cell.after);
      }
    } else {
      w.U64(change.position);
      w.U32(static_cast<std::uint32_t>(change.values.size()));
      for (const Value& value : change.values) w.Text(value);
    }
  }
  return w.Take();
}

std::optional<Step> DecodeStep(std::string_view bytes) {
  Reader r(bytes);
  Step step;
  std::uint8_t kind;
  std::uint32_t count;
  if (!r.U8(kind) || !ValidStepKind(kind) || !r.Count(count, 9)) return std::nullopt;
  step.kind = static_cast<StepKind>(kind);
  step.changes.resize(count);
  for (RowChange& change : step.changes) {
    std::uint8_t changeKind;
    if (!r.U8(changeKind) || !ValidChangeKind(changeKind) || !r.String(change.file) || !r.String(change.id)) {
      return std::nullopt;
    }
    change.kind = static_cast<RowChange::Kind>(changeKind);
    std::uint32_t n;
    if (change.kind == RowChange::Kind::Edit) {
      if (!r.Count(n, 10)) return std::nullopt;
      change.cells.resize(n);
      for (CellChange& cell : change.cells) {
        if (!r.U16(cell.field) || !r.Text(cell.before) || !r.Text(cell.after)) return std::nullopt;
      }
    } else {
      if (!r.U64(change.position) || !r.Count(n, 4)) return std::nullopt;
      change.values.resize(n);
      for (Value& value : change.values) {
        if (!r.Text(value)) return std::nullopt;
      }
    }
  }
  if (!r.AtEnd()) return std::nullopt;
  return step;
}

std::string EncodeImport(const ImportRecord& import) {
  Writer w;
  w.Bytes(import.language);
  w.Bytes(import.column);
  w.U32(static_cast<std::uint32_t>(import.files.size()));
  for (const ImportedFile& file : import.files) {
    w.Bytes(file.name);
    w.Text(file.bytes);
  }
  w.U8(import.emptyColumnFirst ? 1 : 0);
  return w.Take();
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
  if (!r.U8(emptied) || emptied > 1 || !r.AtEnd()) return std::nullopt;
  import.emptyColumnFirst = emptied == 1;
  return import;
}

std::string DescribeStep(const Step& step) {
  if (step.kind == StepKind::CopyIntoBlanks) {
    return "copy of originals into " + std::to_string(step.changes.size()) +
           (step.changes.size() == 1 ? " blank" : " blanks");
  }
  if (step.changes.size() != 1) return std::to_string(step.changes.size()) + " changes";
  const RowChange& change = step.changes.front();
  const char* what = change.kind == RowChange::Kind::Edit       ? "edit of "
                     : change.kind == RowChange::Kind::Deletion ? "deletion of "
                                                                : "addition of ";
  return what + change.file + "/" + change.id;
}

}  // namespace editor::journal
