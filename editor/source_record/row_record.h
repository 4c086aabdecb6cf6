// The record of sources laid over the working table's rows: for each row, the
// recorded Original of its key (ResFile, ResID), found once and kept by row id
// until the row or the rows change, so that the stale check costs a comparison
// per row, not a search.
//
// After RowsReset (an import, a table opened anew) each row's entry is used again
// while the row's key is the one it was found by (a hash of it is kept), and looked
// up again otherwise. The record is changed through this object (SetFor, Replace),
// or, when changed directly, followed by RecordChanged, so that what rows were found
// to hold stays true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "editor/checks/row_sources.h"
#include "editor/source_record/source_record.h"
#include "editor/table/resource_table.h"

namespace editor::sources {

class RowRecord : public checks::RowSources {
 public:
  // Over `table`, whose ResFile and ResID fields name the rows (none: no row is
  // recorded). The table must outlive this.
  explicit RowRecord(const TResourceTable& table, SourceRecord record = {});

  SourceRecord& Record() { return record_; }
  const SourceRecord& Record() const { return record_; }
  // Takes `record` in place of the present one, which it returns (whoever ends it
  // decides where its storage is freed).
  SourceRecord Replace(SourceRecord record);

  // The row's key as the record names it; none without key fields.
  std::optional<RecordedSource> KeyOf(RowId row) const;
  // Records `source` (none: drops the entry) for the row's key.
  void SetFor(RowId row, std::optional<std::string_view> source);
  // Records each of `sources` for the row beside it in `rows` (their keys), as
  // SetMany and a RowChanged of each row would. When `sorted` (in Save's order, a
  // key's rows together in row order), those rows are known at once, without a
  // search.
  void AdoptFor(std::span<const RecordedSource> sources, std::span<const RowId> rows, bool sorted);
  // The record was changed directly (Record()): what is known of every row goes.
  void RecordChanged();

  // checks::RowSources
  void Prepare(const RowStore& rows) override;
  checks::MadeAgainst MadeAgainstOf(const RowStore& rows, RowId row) override;
  void RowsReset() override;
  void RowChanged(RowId row) override;

 private:
  struct Known {
    const char* data = nullptr;
    std::uint64_t key = 0;   // a hash of the key it was looked up by
    std::uint32_t size = 0;
    std::uint8_t state = 0;  // 0 not looked up, 1 not recorded, 2 recorded
  };
  // Looks the row up in the record, starting at `hint` (the entry after the last one
  // found); reads the record only, so stretches of rows may do this at once once
  // the record's lookup structures are made (Ready).
  void LookUp(const RowStore& rows, RowId row, std::size_t& hint);
  // Whether the row's entry must be looked up (again) before it is read.
  bool Stale(const RowStore& rows, RowId row) const {
    return row >= known_.size() || known_[row].state == 0 || (verify_ && fileField_ && known_[row].key != KeyHash(rows, row));
  }
  // Makes what LookUp reads (the record's added strings folded, its hash made).
  void Ready() const;
  std::uint64_t KeyHash(const RowStore& rows, RowId row) const;
  static std::uint64_t KeyHash(std::string_view file, std::string_view id);

  const TResourceTable& table_;
  SourceRecord record_;
  std::optional<std::size_t> fileField_, idField_;
  std::vector<Known> known_;  // by row id
  bool verify_ = false;       // rows may have changed: what is known holds while the row's key does
  // The rows' Changes() when every live row was last known as its key stands: a
  // reset that changed no row (an order, a filter) needs no verifying.
  std::optional<std::uint64_t> verifiedAt_;
  std::size_t hint_ = 0;      // the entry after the last one found: rows often come in key order
};

}  // namespace editor::sources
