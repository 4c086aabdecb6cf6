#include "parlivo-cli/review_record_step.h"

namespace cli {

void RecordFuzzyFillsForReview(const std::string& /*dirPrefix*/, const std::string& /*translated*/,
                               const std::vector<FuzzyFill>& /*fills*/) {}

}  // namespace cli
