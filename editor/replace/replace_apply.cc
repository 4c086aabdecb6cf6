/*
 * Writes the changes of a preview into the table row by row, through its own edit calls, and
 * counts what became of each. A change is tested before its row is edited: a refusal, a row no
 * longer live or a text with another hash skips it and raises one counter. The loop moves the
 * table's current row as it goes, so a pending edit is posted before it and the first changed row
 * is made current after it.
 */
#include "editor/replace/replace_apply.h"

#include <optional>

#include "editor/checks/table_checks.h"
#include "editor/journal/journal_session.h"
#include "editor/logic/suspended_views.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "text/code_page.h"

namespace editor::replace {
namespace {

// About what the step of `changes` takes: each the text before (about as long as
// the one after) and after, with the row's key and the framing.
std::size_t StepBytes(std::span<const Change> changes) {
  std::size_t bytes = 0;
  for (const Change& change : changes) {
    // An estimate: a new text of 100 bytes counts 2 * 100 + 64 = 264. Refused changes write
    // nothing and count nothing.
    if (change.refusal.empty()) bytes += 2 * change.after.size() + 64;
  }
  return bytes;
}

}  // namespace

ApplyOutcome ApplyReplacements(TResourceTable& table, std::span<const Change> changes,
                               journal::JournalSession* session, const std::function<void()>& reveal) {
  ApplyOutcome outcome;
  if (changes.empty()) return outcome;
  const std::optional<std::size_t> translated = checks::FieldsOf(table).translated;
  if (!translated) {
    outcome.missing = changes.size();
    return outcome;
  }
  const std::string field = table.FieldName(*translated);
  if (table.State() != RowState::Browse) table.PostRow();  // the pending edit: a step of its own
  // Declared outside the block below, so that the guard outlives `suspended`; it stays empty
  // without a session.
  std::optional<journal::JournalSession::BulkGuard> bulk;
  if (session) bulk.emplace(session->Bulk(journal::StepKind::Replacement, StepBytes(changes)));
  std::optional<RowId> first;
  {
    SuspendedViews suspended(table);
    for (const Change& change : changes) {
      if (!change.refusal.empty()) {
        ++outcome.refused;
        continue;
      }
      if (!table.Rows().IsLive(change.row)) {
        ++outcome.missing;
        continue;
      }
      const FieldValue now = table.Rows().Get(change.row, *translated);
      if (!now || StoredHash(*now) != change.beforeHash) {
        ++outcome.changedMeanwhile;
        continue;
      }
      // A failed move is first taken for a hidden row: the filter is lifted once for the whole run
      // and the move tried again, and only a second failure counts as missing.
      if (!table.MoveToRow(change.row)) {
        if (!outcome.revealed) {
          if (reveal) {
            reveal();
          } else {
            table.SetFiltered(false);
          }
          outcome.revealed = true;
        }
        if (!table.MoveToRow(change.row)) {
          ++outcome.missing;
          continue;
        }
      }
      table.BeginEdit();
      table.SetFieldText(field, text::CodePageIsUtf8() ? change.after : StoredToText(change.after));
      table.PostRow();
      ++outcome.applied;
      if (!first) first = change.row;
    }
  }
  if (first) table.MoveToRow(*first);
  return outcome;
}

}  // namespace editor::replace
