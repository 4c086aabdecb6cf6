/*
 * Writes the translations Pretranslate finds into the empty Translated fields of a table's view.
 * It collects the open rows and their originals first, then searches, and edits last; rows are
 * held by id, so that no position has to stay valid while edits are posted.
 */
#include "editor/memory/table_pretranslation.h"

#include <optional>
#include <string>
#include <vector>

#include "editor/plain_text/stored_width.h"
#include "editor/table/stored_text.h"

namespace editor::memory {

TableFills FillUntranslated(TResourceTable& table, const TranslationMemory& memory, const PretranslateOptions& options,
                            const BeforeFillPosted& beforePost) {
  TableFills counts;
  if (!table.IsOpen() || table.ReadOnly()) return counts;
  if (table.State() != RowState::Browse) table.PostRow();
  const std::size_t originalField = table.FieldIndex("Original"), translatedField = table.FieldIndex("Translated");
  const std::size_t width = table.FieldWidth(translatedField);
  const std::optional<std::size_t> current = table.CurrentPosition();
  const std::optional<RowId> wasCurrent = current ? std::optional<RowId>(table.ViewRowId(*current)) : std::nullopt;

  std::vector<RowId> open;
  std::vector<std::string> originals;
  const auto rowCount = static_cast<std::size_t>(std::max(table.RowCount(), 0));
  for (std::size_t position = 0; position < rowCount; ++position) {
    const FieldValue original = table.ViewFieldValue(position, originalField);
    const FieldValue translation = table.ViewFieldValue(position, translatedField);
    if (!original || original->empty() || (translation && !translation->empty())) continue;
    // open and originals grow together, so that a fill's index finds its row.
    open.push_back(table.ViewRowId(position));
    originals.emplace_back(*original);
  }
  const std::vector<Fill> fills = Pretranslate(memory, originals, options);
  for (const Fill& fill : fills) {
    // Checked before the edit begins, so a translation that is too long leaves its row untouched.
    if (!plain_text::UseOfWidth(fill.translation, width).Fits()) {
      ++counts.tooLong;
      continue;
    }
    if (!table.MoveToRow(open[fill.index])) continue;
    table.BeginEdit();
    table.SetFieldText("Translated", StoredToText(fill.translation));
    if (beforePost) beforePost(fill);
    table.PostRow();
    switch (fill.kind) {
      case MatchKind::Exact: ++counts.exact; break;
      case MatchKind::Adapted: ++counts.adapted; break;
      case MatchKind::Fuzzy: ++counts.fuzzy; break;
    }
  }
  // With 10 open rows and 4 exact, 1 adapted and 2 fuzzy fills, 3 are left; rows that MoveToRow
  // could not reach are among them.
  counts.left = open.size() - counts.exact - counts.adapted - counts.fuzzy;
  if (wasCurrent) table.MoveToRow(*wasCurrent);
  return counts;
}

}  // namespace editor::memory
