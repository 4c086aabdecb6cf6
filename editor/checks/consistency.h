// Consistency over a whole table: an original translated in more than one way,
// and the script the translations are written in. Both need every row, where the
// other checks need one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/checks/finding.h"
#include "editor/table/resource_table.h"

namespace editor::checks {

// The distinct translations of each original, in the order first met.
class ConsistencyIndex {
 public:
  // Every row of `table` with both texts, whatever the filter.
  void Build(const TResourceTable& table);
  void Add(std::string_view original, std::string_view translated);

  // "inconsistent" (information) for a translation whose original has others,
  // listing them (three, then how many more); nothing otherwise. UTF-8 stored texts.
  std::optional<Finding> FindingFor(std::string_view original, std::string_view translated) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> translations_;
};

// True when most letters of the translations that are not their originals are of
// another script than Latin while the originals' are Latin: a Chinese, Japanese,
// Russian or Greek translation of English. Looks at no more than a few thousand rows.
bool TranslationsInOtherScript(const TResourceTable& table);

}  // namespace editor::checks
