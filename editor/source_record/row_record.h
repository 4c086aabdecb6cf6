// The record of sources laid over the working table's rows: for each row, the
// recorded Original of its key (ResFile, ResID), found once and kept by row id
// until the row or the rows change, so that the stale check costs a comparison
// per row, not a search.
//
// The record is changed through this object (Record, Accept, ...), or, when changed
// directly, followed by RowsReset, so that what rows were found to hold stays true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
  void Replace(SourceRecord record);

  // The row's key as the record names it; none without key fields.
  std::optional<RecordedSource> KeyOf(RowId row) const;
  // Records `source` (none: drops the entry) for the row's key.
  void SetFor(RowId row, std::optional<std::string_view> source);

  // checks::RowSources
  void Prepare(const RowStore& rows) override;
  checks::MadeAgainst MadeAgainstOf(const RowStore& rows, RowId row) override;
  void RowsReset() override;
  void RowChanged(RowId row) override;

 private:
  struct Known {
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint8_t state = 0;  // 0 not looked up, 1 not recorded, 2 recorded
  };
  void LookUp(const RowStore& rows, RowId row);

  const TResourceTable& table_;
  SourceRecord record_;
  std::optional<std::size_t> fileField_, idField_;
  std::vector<Known> known_;  // by row id
  std::size_t hint_ = 0;      // the entry after the last one found: rows often come in key order
};

}  // namespace editor::sources
