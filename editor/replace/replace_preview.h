// Search and replace over the working table's Translated texts, as a preview of
// every change before anything changes.
//
// Texts are searched and replaced in their plain form (plain_text.h: "&Copy", real
// line breaks) and the results stored in the form Save writes, keeping the
// spellings of what the replacement did not touch. The Original is searched too,
// read-only, so that the translator sees where the source says it. A change that
// brings a finding the translation did not have (a lost accelerator, a broken
// Format item, markup) carries it; one that cannot be stored as it is (beyond the
// field's width, a character the code page lacks) carries the reason and is not
// applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/checks/finding.h"
#include "editor/replace/text_search.h"
#include "editor/table/resource_table.h"

namespace editor::replace {

enum class Scope {
  RowsInView,  // the rows the filter shows, in the view's order
  AllRows,     // those, then the rows the filter hides, in the order they were added
};

// A change holds what only the preview knows; the row's key and texts are read
// from the table when shown (TextsOf), so that a preview of a million changes
// stays small.
struct Change {
  RowId row;
  bool inView = true;            // the row was in the view when the preview was made
  std::uint32_t replacements;    // matches replaced in it
  std::uint64_t beforeHash;      // StoredHash of the Translated text the preview read
  std::string after;             // the Translated text as the replacement stores it (UTF-8)
  checks::Findings broken;       // findings of `after` that the text did not have (Findings::Now)
  std::string refusal;           // why it cannot be stored as it is; empty: it can
};

struct OriginalHit {
  RowId row;
  bool inView = true;
  std::vector<Match> matches;  // in the plain form of the Original
};

// A row's texts as stored (UTF-8; empty for null), valid until the table changes.
struct RowTexts {
  std::string_view resFile, resId, original, translated;
};
RowTexts TextsOf(const TResourceTable& table, RowId row);

// What tells a text from the one a preview read.
std::uint64_t StoredHash(std::string_view stored);

struct Preview {
  std::vector<Change> changes;
  std::vector<OriginalHit> inOriginal;
  // What it was made on: the rows' count of changes (RowReader::Changes) and a digest
  // of the rows it went through, in order.
  std::uint64_t rowChanges = 0;
  std::uint64_t rowsDigest = 0;
};

// When the findings a change brings are found: with the preview, or when the
// change is shown (BrokenBy), so that a preview of a million changes checks only
// the few the translator looks at.
enum class Findings { Now, WhenShown };

// Reads the table only, rows as posted (the window posts a pending edit first).
// A table without the four resource fields gives an empty
// preview; a null Translated text is not searched. EPatternError propagates.
Preview PreviewReplace(const TResourceTable& table, const TextSearch& search, std::string_view replacement,
                       Scope scope, Findings findings = Findings::Now);

// The preview PreviewReplace would make now, from `old`, which it made with the same
// search, replacement and scope before the Translated texts of some of its changes'
// rows changed, and nothing else did (the caller knows): a change whose row holds
// the text it read carries over, the others are made again from their rows' present
// texts, and the hits in the Original carry over. No second pass over every row.
// None when the rows a preview goes through are no longer those (a filter, an order).
std::optional<Preview> PreviewAgain(const TResourceTable& table, const TextSearch& search, std::string_view replacement,
                                    Scope scope, Findings findings, Preview old);

// The findings of the Translated text `after` that `before` does not have, one for
// one by kind and severity, against `original` (texts as stored).
checks::Findings BrokenBy(std::optional<std::string_view> original, std::optional<std::string_view> before,
                          std::string_view after);

}  // namespace editor::replace
