// What the editor and parlivo-cli do with the record of sources over the working
// table: first sight of a translation, the record Save writes, a stale translation
// accepted, obsolete strings found, and old translations offered to new strings.
//
// Texts are the table's stored values (UTF-8, the resource files' attribute form).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/source_record/row_record.h"
#include "editor/table/resource_table.h"

namespace editor::sources {

// Every row with a translation that the record has no entry for is recorded as
// made against its Original as it stands (a translation seen for the first time).
// Rows without an Original are left alone. Returns how many were recorded.
std::size_t AdoptUnrecorded(const TResourceTable& table, RowRecord& record);

// The record Save writes beside the translation: an entry for every row with a
// translation, the recorded source where there is one, else the Original as it
// stands. Entries of strings without a translation, or gone from the table, go.
SourceRecord RecordForSave(const TResourceTable& table, RowRecord& record);

// The row's translation is accepted as made against its present Original; returns
// what was recorded before (none: nothing), and nothing at all when there was
// nothing to change (no translation, no Original, or recorded so already).
struct Recorded {
  std::optional<std::string> before;
};
std::optional<Recorded> AcceptRow(const TResourceTable& table, RowRecord& record, RowId row);

// The rows only the translation holds (an Original null, a translation with a
// text), in row id order.
std::vector<RowId> ObsoleteRows(const TResourceTable& table);

// A translation offered to a string without one: a stale or obsolete row whose
// translation was made against exactly this string's Original.
struct Offer {
  std::string file, id;  // the row it comes from
  std::string translation;
};

// The offer Offers(table, record).For(row) makes, found by one pass over the rows
// (stretches of them on several threads) without indexing them: for a caller that
// asks about one row at a time between changes.
std::optional<Offer> OfferFor(const TResourceTable& table, RowRecord& record, RowId row);

class Offers {
 public:
  // Indexes the stale and obsolete rows of `table` by what they were made against.
  Offers(const TResourceTable& table, RowRecord& record);
  // The offer for an untranslated row; none when no old translation fits.
  std::optional<Offer> For(RowId row) const;

 private:
  const TResourceTable& table_;
  std::optional<std::size_t> original_, translated_;
  std::unordered_map<std::string, RowId> byMadeAgainst_;
};

}  // namespace editor::sources
