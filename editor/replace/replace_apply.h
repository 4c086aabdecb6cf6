// Puts the changes of a replace preview into the working table as one step of the
// undo history and the change journal, whatever their number: one edit of the
// Translated column of all their rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "editor/replace/replace_preview.h"

namespace editor {
class TResourceTable;
namespace journal {
class JournalSession;
}
}  // namespace editor

namespace editor::replace {

struct ApplyOutcome {
  std::size_t applied = 0;
  std::size_t refused = 0;          // a change with a refusal
  std::size_t changedMeanwhile = 0; // the row's text is no longer the one the preview read
  std::size_t missing = 0;          // the row is gone
  bool revealed = false;            // the filter was lifted to reach a hidden row
  // The rows' count of changes (RowReader::Changes) just before the step and after
  // it: equal ends tell a caller that nothing else changed the rows meanwhile.
  std::uint64_t rowChangesBefore = 0, rowChangesAfter = 0;
  // Waits until the step is safe from a crash (its record on the disk), which the
  // caller does before saying it is done; empty when it is safe already.
  std::function<void()> settle;
};

// Posts a pending edit first (as a step of its own), then applies `changes` as one
// step of `session` (JournalSession::EditColumn; its record may still be on its way
// to the disk: the caller calls `settle` before saying it is done).
// Without a session there is no history: the changes are posted row by row through
// the edit path, which tells the table's change recorder of each. A change applies
// only where the row's Translated text is still the one the preview read. A row the
// filter hides is reached through `reveal` (the window lifts its filters; none: the
// table's filter is switched off), called once. Views are suspended meanwhile;
// afterwards the first row changed is current. Table failures propagate.
ApplyOutcome ApplyReplacements(TResourceTable& table, std::span<const Change> changes,
                               journal::JournalSession* session = nullptr,
                               const std::function<void()>& reveal = {});

}  // namespace editor::replace
