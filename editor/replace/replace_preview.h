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

struct Change {
  RowId row;
  bool inView = true;        // the row was in the view when the preview was made
  std::string resFile;       // the row's key, UTF-8 as stored
  std::string resId;
  std::string before;        // the Translated text as stored now (UTF-8)
  std::string after;         // and as the replacement stores it
  std::size_t replacements;  // matches replaced in it
  checks::Findings broken;   // findings of `after` that `before` did not have
  std::optional<std::string> refusal;  // why it cannot be stored as it is; none: it can
};

struct OriginalHit {
  RowId row;
  bool inView = true;
  std::string resFile, resId;
  std::vector<Match> matches;  // in the plain form of the Original
};

struct Preview {
  std::vector<Change> changes;
  std::vector<OriginalHit> inOriginal;
};

// Reads the table only. A table without the four resource fields gives an empty
// preview; a null Translated text is not searched. EPatternError propagates.
Preview PreviewReplace(const TResourceTable& table, const TextSearch& search, std::string_view replacement,
                       Scope scope);

}  // namespace editor::replace
