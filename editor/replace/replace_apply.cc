#include "editor/replace/replace_apply.h"

#include <optional>
#include <vector>

#include "editor/checks/table_checks.h"
#include "editor/journal/journal_session.h"
#include "editor/logic/suspended_views.h"
#include "platform/parallel_for.h"
#include "editor/table/resource_table.h"
#include "editor/table/stored_text.h"
#include "text/code_page.h"

namespace editor::replace {
namespace {

// Which rows the view holds, by row id; none when it holds every row.
std::optional<std::vector<bool>> RowsInView(const TResourceTable& table) {
  if (static_cast<std::size_t>(table.RowCount()) == table.Rows().LiveCount()) return std::nullopt;
  std::vector<bool> inView(table.Rows().SlotCount());
  table.ForEachInView([&](RowId row) { inView[row] = true; });
  return inView;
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
  if (table.State() != RowState::Browse) table.PostRow();  // the pending edit: a step of its own
  outcome.rowChangesBefore = outcome.rowChangesAfter = table.Rows().Changes();
  // The changes that still apply: the row is there, its text is the one the preview
  // read, and the view holds it (once the filter is lifted, for a row it hides). The
  // texts are looked at on several threads.
  enum class Verdict : std::uint8_t { Applies, Refused, Missing, ChangedMeanwhile };
  std::vector<Verdict> verdicts(changes.size());
  const RowReader& store = table.Rows();
  platform::ParallelFor(changes.size(), platform::PiecesFor(changes.size()), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const Change& change = changes[i];
      if (!change.refusal.empty()) {
        verdicts[i] = Verdict::Refused;
        continue;
      }
      if (!store.IsLive(change.row)) {
        verdicts[i] = Verdict::Missing;
        continue;
      }
      const FieldValue now = store.Get(change.row, *translated);
      verdicts[i] = now && StoredHash(*now) == change.beforeHash ? Verdict::Applies : Verdict::ChangedMeanwhile;
    }
  });
  std::vector<RowId> rows;
  std::vector<std::string_view> values;
  rows.reserve(changes.size());
  values.reserve(changes.size());
  std::optional<std::vector<bool>> inView = RowsInView(table);
  std::vector<bool> taken(store.SlotCount());  // a second change of a row finds its text changed
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const RowId row = changes[i].row;
    switch (verdicts[i]) {
      case Verdict::Refused: ++outcome.refused; continue;
      case Verdict::Missing: ++outcome.missing; continue;
      case Verdict::ChangedMeanwhile: ++outcome.changedMeanwhile; continue;
      case Verdict::Applies: break;
    }
    if (taken[row]) {
      ++outcome.changedMeanwhile;
      continue;
    }
    if (inView && !(*inView)[row] && !outcome.revealed) {
      if (reveal) {
        reveal();
      } else {
        table.SetFiltered(false);
      }
      outcome.revealed = true;
      inView = RowsInView(table);
    }
    if (inView && !(*inView)[row]) {
      ++outcome.missing;
      continue;
    }
    taken[row] = true;
    rows.push_back(row);
    values.push_back(changes[i].after);
  }
  if (rows.empty()) return outcome;
  outcome.rowChangesBefore = table.Rows().Changes();
  {
    SuspendedViews suspended(table);
    if (session) {
      session->EditColumn(journal::StepKind::Replacement, *translated, rows, values);
      outcome.settle = [session] { session->WaitForRecords(); };
    } else {
      // Row by row through the edit path, so that a recorder of the table hears of each.
      const std::string field = table.FieldName(*translated);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        table.MoveToRow(rows[i]);
        table.BeginEdit();
        table.SetFieldText(field, text::CodePageIsUtf8() ? std::string(values[i]) : StoredToText(values[i]));
        table.PostRow();
      }
    }
    outcome.applied = rows.size();
    outcome.rowChangesAfter = table.Rows().Changes();
  }
  table.MoveToRow(rows.front());
  return outcome;
}

}  // namespace editor::replace
