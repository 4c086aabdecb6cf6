// Where pretranslate leaves its fuzzy fills for review: one call, so that it is
// repointed in one place once the translated language's record of the originals
// its translations were made against is there (a fill recorded as made against
// the memory's original, not the string's own, reads as stale: to be reviewed).
#pragma once

#include <string>
#include <vector>

namespace cli {

struct FuzzyFill {
  std::string resFile;          // UTF-8
  std::string resId;
  std::string matchedOriginal;  // the memory's original the translation was made against
};

// Records `fills` of `translated` under `dirPrefix` for review. Until the record
// exists this records nothing: pretranslate reports every fuzzy fill as a warning
// line instead.
void RecordFuzzyFillsForReview(const std::string& dirPrefix, const std::string& translated,
                               const std::vector<FuzzyFill>& fills);

}  // namespace cli
