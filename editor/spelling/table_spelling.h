// The spelling check over the working table: the findings of kind `spelling` of
// every row of the view, in view order (rows without any left out), as
// checks::CheckTable gives the other kinds.
#pragma once

#include <cstddef>
#include <vector>

#include "editor/checks/table_checks.h"
#include "editor/spelling/speller.h"

namespace editor::spelling {

std::vector<checks::RowFindings> CheckTableSpelling(const TResourceTable& table, Speller& speller,
                                                    std::size_t suggestions = 3);

}  // namespace editor::spelling
