// Repetitions filled in the working table, as the editor's command fills them: the
// rows of the view whose Original has no translation yet take what Pretranslate
// finds for them, each as a posted edit, so that a caller holding the history's bulk
// step makes them one step to undo.
#pragma once

#include <cstddef>
#include <functional>

#include "editor/memory/pretranslation.h"
#include "editor/table/resource_table.h"

namespace editor::memory {

struct TableFills {
  std::size_t exact = 0, adapted = 0, fuzzy = 0;
  std::size_t tooLong = 0;  // fills the Translated field cannot hold: left out, never cut
  std::size_t left = 0;     // untranslated rows left so, those too long included
};

// Called for each fill after its text is set and before the row is posted.
using BeforeFillPosted = std::function<void(const Fill&)>;

// Fills the rows of the view with an Original and an empty Translated from
// `memory`. Posts a pending edit first; the current row stays current when the view
// still holds it. A read-only table is left as it is.
TableFills FillUntranslated(TResourceTable& table, const TranslationMemory& memory, const PretranslateOptions& options,
                            const BeforeFillPosted& beforePost = {});

}  // namespace editor::memory
