// The translation checks as the window shows them, over the working table's view:
// the progress of the rows in view and of the whole table, the findings of any row
// and of the current row as it is being typed, the next row to review, and the
// filter condition "rows to review".
//
// A view of the table (a TableViewObserver): counts follow posted changes one row
// at a time, and are counted afresh (a hash per row, thanks to the findings cache)
// after anything larger: an import, a filter or order change, a deletion. Rows
// are checked once per change of their texts, never once per repaint. The current
// row counts as it stands on screen: with its pending edit, or with the text being
// typed into its cell. Single-threaded, like the table.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/checks/consistency.h"
#include "editor/checks/findings_cache.h"
#include "editor/checks/progress.h"
#include "editor/checks/same_original_rows.h"
#include "editor/table/resource_table.h"

namespace editor::checks {

// Which rows a jump stops at.
enum class ReviewStop {
  AnyFinding,    // a finding of any kind, "untranslated" included
  Untranslated,  // no translation yet
};

class TranslationReview : public TableViewObserver {
 public:
  explicit TranslationReview(TResourceTable& table);
  ~TranslationReview() override;
  TranslationReview(const TranslationReview&) = delete;
  TranslationReview& operator=(const TranslationReview&) = delete;

  // What each row's translation was made against (the stale check); counted afresh.
  void SetSources(std::shared_ptr<RowSources> sources);
  // What the rows were made against changed for `row` (none: for any row).
  void SourcesChanged(std::optional<RowId> row);

  // Called after anything the review shows may have changed.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // The text typed into the current row's Translated cell, stored form (UTF-8, the
  // attribute form); nullopt when no cell is being typed in.
  void SetTyped(std::optional<std::string> stored);

  Progress ViewProgress();
  Progress TableProgress();

  // The findings of the current row as it stands on screen; none without one. The
  // findings of a row (here and below, not its summary) end with "inconsistent"
  // (information) when its Original is translated otherwise elsewhere in the
  // table. Whether the translations are in another script than the originals (the
  // `unchanged` check of a single word) is decided whenever the rows are counted
  // afresh.
  Findings CurrentFindings();
  // The findings and the summary of the row at 0-based `position` of the view, as
  // it stands on screen; none outside the view.
  Findings FindingsAt(std::size_t position);
  RowSummary SummaryAt(std::size_t position);

  // The position of the next (or previous) row of the view after the current one
  // that `stop` names, going round past the end (the start); none when no other
  // row does.
  std::optional<std::size_t> NextToReview(bool forward, ReviewStop stop);

  // A row condition for the table's filter: the rows with a finding of any kind.
  // It stays valid when the review is gone.
  TResourceTable::RowCondition RowsToReview() const;

  // TableViewObserver
  void ViewReset() override;
  void RowChanged(std::size_t position) override;
  void RowInserted(std::size_t position) override;
  void RowRemoved(std::size_t position) override;
  void CurrentRowChanged() override;

 private:
  // The current row's Translated as it stands on screen, if it differs from the
  // posted value: typed, or a pending edit.
  std::optional<StoredText> ShownTranslation(std::size_t position) const;
  // What the current row adds to the posted counts by standing differently on screen.
  void AdjustForCurrent(Progress& progress);
  void Changed();
  // Counts the view and the whole table afresh, in one pass in row id order, which
  // is the order the rows lie in memory.
  void Recount();
  RowSummary SummaryOf(RowId row);
  // Counts a posted change of `row` as the difference to how it was counted;
  // false when it was not counted.
  bool CountChange(RowId row);
  std::optional<RowId> CurrentRow() const;
  // The summary a row was last counted with, so that a change is counted as the
  // difference to it, whoever looked at the row in between.
  void Counted(RowId row, RowSummary summary);
  std::optional<RowSummary> CountedAs(RowId row) const;

  // The row's "inconsistent" finding, from the other rows of its Original.
  void AddConsistency(RowId row, StoredText translated, Findings& findings);

  TResourceTable& table_;
  std::shared_ptr<FindingsCache> cache_;
  SameOriginalRows sameOriginal_;  // for "inconsistent", made again after each count
  Progress view_;
  Progress all_;
  bool countsValid_ = false;
  std::vector<std::uint8_t> counted_;  // by row id: the summary's bits, kCounted set
  std::optional<std::string> typed_;
  std::optional<RowId> currentRow_;  // as of the last move: a deletion or a post removes it
  std::function<void()> onChange_;
};

}  // namespace editor::checks
