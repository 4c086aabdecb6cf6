// The record of sources of a translated language on disk, brought up to date after
// a command changed the language's files outside the editor (an import).
#pragma once

#include <span>
#include <string>
#include <utility>

#include "editor/source_record/source_record.h"

namespace editor::sources {

// Reads `original` and `translated` from `dirPrefix` ("" or ending with "/") and
// the translated language's record; the strings in `reviewed` (file, identifier,
// UTF-8) are recorded as made against their present Original, translations the
// record has not seen as first seen, and the record file is written again (see
// RecordForSave). A damaged record fails with ESourceRecordError, nothing written.
void RecordReviewed(const std::string& dirPrefix, const std::string& original, const std::string& translated,
                    std::span<const std::pair<std::string, std::string>> reviewed);

// The same, with `madeAgainst` recorded as they say: translations made against
// another Original than their string's own (a fuzzy match of a translation memory),
// which then read as stale until reviewed.
void RecordReviewed(const std::string& dirPrefix, const std::string& original, const std::string& translated,
                    std::span<const std::pair<std::string, std::string>> reviewed,
                    std::span<const RecordedSource> madeAgainst);

}  // namespace editor::sources
