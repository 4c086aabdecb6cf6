// The changes the undo history keeps and the change journal stores, and their byte
// form (one codec for both, so that memory holds what the file holds).
//
// A Step is one thing the translator did that can be taken back: a posted cell
// edit, a deletion, "copy originals into blanks" (however many cells it filled).
// It lists the row changes in the order they were made; each names its row by the
// key (ResFile, ResID), as rows are found again after a restart, a sort or a
// filter. An Import records what an import read, so that running it again on the
// same table gives the same rows.
//
// Byte form (little-endian): a text is u32 length then its bytes, the length
// 0xFFFFFFFF standing for null; a count is u32; a field index u16.
//   Step:   u8 kind, count, then per change: u8 change kind, text file, text id,
//           Edit: count, per cell u16 field, text before, text after;
//           Addition, Deletion: u64 position, count, one text per field.
//   Import: text language, text column, count, per file text name, text bytes
//           (null: the file could not be read, and the import stopped there),
//           then u8 1 when the column was emptied first (another language), else 0.
// Decoding refuses anything that does not parse exactly to its end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor::journal {

// A field's value as Text; none stands for null.
using Value = std::optional<std::string>;

struct CellChange {
  std::uint16_t field = 0;  // index in the table's fields
  Value before;
  Value after;
  bool operator==(const CellChange&) const = default;
};

struct RowChange {
  enum class Kind : std::uint8_t { Edit = 1, Addition = 2, Deletion = 3 };
  Kind kind = Kind::Edit;
  std::string file;  // the row's key; for an edit, as it was before the edit
  std::string id;
  std::vector<CellChange> cells;  // Edit: the fields that changed
  std::uint64_t position = 0;     // Addition, Deletion: the row's place in the view
  std::vector<Value> values;      // Addition, Deletion: the whole row, in field order
  bool operator==(const RowChange&) const = default;
};

enum class StepKind : std::uint8_t { Edit = 1, Deletion = 2, CopyIntoBlanks = 3, Changes = 4, Replacement = 5 };

struct Step {
  StepKind kind = StepKind::Edit;
  std::vector<RowChange> changes;
};

struct ImportedFile {
  std::string name;
  std::optional<std::string> bytes;
};

struct ImportRecord {
  std::string language;
  std::string column;
  std::vector<ImportedFile> files;
  bool emptyColumnFirst = false;  // the column was emptied before the first file went in
};

// Builds a step's byte form change by change, as EncodeStep gives it, without the
// Step itself: a bulk step may change every row of the table.
class StepEncoder {
 public:
  explicit StepEncoder(StepKind kind);
  // An edit of the row (file, id) whose fields were `before` and are now `after`,
  // one value per field; only the fields that differ are kept. False, and nothing
  // added, when none does.
  bool AddEdit(std::string_view file, std::string_view id, std::span<const Value> before,
               std::span<const Value> after);
  // An addition or a deletion of a whole row.
  void AddRow(RowChange::Kind kind, std::string_view file, std::string_view id, std::uint64_t position,
              std::span<const Value> values);
  void Add(const RowChange& change);
  // A cell of an edit by reference to its texts where they lie (none: null).
  struct CellView {
    std::uint16_t field = 0;
    std::optional<std::string_view> before, after;
  };
  // An edit of the row (file, id) of `cells`, in field order, each one that changed.
  void AddEdit(std::string_view file, std::string_view id, std::span<const CellView> cells);
  // A bulk step of a million changes encoded in place, stretches of it on several
  // threads at once: the bytes AddEdit adds for an edit, their writing at `out`
  // (which holds that many; returns where they end), and the byte form of a step of
  // `count` changes taking `bytes`, written but for its changes, which start at
  // kHeadBytes.
  static std::size_t EditBytes(std::string_view file, std::string_view id, std::span<const CellView> cells);
  static char* WriteEdit(char* out, std::string_view file, std::string_view id, std::span<const CellView> cells);
  static constexpr std::size_t kHeadBytes = 5;  // kind and count
  static std::string Framed(StepKind kind, std::uint32_t count, std::size_t bytes);
  // Makes room for `bytes` more: a bulk step of a million changes then grows its
  // bytes once instead of copying them at every doubling.
  void Reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }
  std::size_t Count() const { return count_; }
  // The byte form of the step so far.
  std::string Finish();

 private:
  std::string out_;
  std::uint32_t count_ = 0;
};

std::string EncodeStep(const Step& step);
std::optional<Step> DecodeStep(std::string_view bytes);
std::string EncodeImport(const ImportRecord& import);
// EncodeImport's bytes made file by file, each file's bytes read straight into the
// record: a language's files are not held twice while it is made.
class ImportEncoder {
 public:
  // The record's language, column and emptyColumnFirst (its files are added here);
  // `fileBytes` the room the files are expected to take.
  ImportEncoder(const ImportRecord& import, std::size_t fileBytes);
  void Add(std::string_view name, std::optional<std::string_view> bytes);
  // A file whose bytes `read` appends to the string it is given. One that `read`
  // fails for (it throws) is added as unread, whatever it appended: false then.
  bool AddRead(std::string_view name, const std::function<void(std::string&)>& read);
  std::string Finish();

 private:
  std::string out_;
  std::size_t countAt_ = 0;
  std::uint32_t count_ = 0;
  bool emptyColumnFirst_ = false;
};
std::optional<ImportRecord> DecodeImport(std::string_view bytes);

// Reads a step's byte form one change at a time, with the memory of one change:
// a bulk step may change every row of the table.
class StepReader {
 public:
  // Checks `bytes` whole; false when DecodeStep would refuse them. The bytes must
  // outlive the reader.
  bool Open(std::string_view bytes);
  StepKind Kind() const { return kind_; }
  std::size_t Count() const { return offsets_.size(); }
  // Decodes change `index` (0-based, below Count) into `change`, reusing its memory.
  void Read(std::size_t index, RowChange& change) const;

 private:
  std::string_view bytes_;
  StepKind kind_ = StepKind::Edit;
  std::vector<std::size_t> offsets_;  // where each change begins
};

// What a step did, for the status bar: "edit of vltrcClass/clsTitle",
// "deletion of vltrcInsp/insTitle", "copy of originals into 12 blanks",
// "replacement in 12 texts".
std::string DescribeStep(const Step& step);
std::string DescribeStep(const StepReader& step);

}  // namespace editor::journal
