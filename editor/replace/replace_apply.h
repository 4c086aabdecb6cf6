// Puts the changes of a replace preview into the working table through its edit
// path (BeginEdit, SetFieldText, PostRow), as one step of the undo history and the
// change journal, whatever their number.
#pragma once

#include <cstddef>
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
};

// Posts a pending edit first (as a step of its own), then applies `changes` inside
// one bulk step of `session` (none: no history). A change applies only where the
// row's Translated text is still the one the preview read. A row the filter hides is
// reached through `reveal` (the window lifts its filters; none: the table's filter
// is switched off), called once. Views are suspended meanwhile; afterwards the
// first row changed is current. Table failures propagate; what was applied before
// one stays applied and recorded. Without a session, a caller that keeps the bulk
// step itself (the window's history wiring) posts a pending edit before opening it.
ApplyOutcome ApplyReplacements(TResourceTable& table, std::span<const Change> changes,
                               journal::JournalSession* session = nullptr,
                               const std::function<void()>& reveal = {});

}  // namespace editor::replace
