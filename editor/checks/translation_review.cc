/*
 * Keeps two running counts, of the view and of the whole table, and answers questions about single
 * rows from the findings cache. Table events either correct the counts by one row's difference or
 * clear countsValid_, and the next request for progress then counts afresh. The counts hold posted
 * values only; what stands differently on screen in the current row is worked in on a copy when
 * asked for. counted_ remembers how a row went into the counts, so that the same amount can be
 * taken out again.
 */
#include "editor/checks/translation_review.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "editor/checks/table_checks.h"
#include "platform/parallel_for.h"

namespace editor::checks {
namespace {

// Marks an entry of counted_ as filled, in the top bit, which the summary's own bits must leave
// free. A summary of 0x05 is stored as 0x85, and one without any bit as 0x80, still distinct from
// 0 for a row not counted.
constexpr std::uint8_t kCounted = 0x80;

// Rows a worker folds at a time.
constexpr std::size_t kFoldStretch = 16384;

// Every count of Progress, added up.
static_assert(sizeof(Progress) == 7 * sizeof(std::size_t), "AddUp adds every count of Progress");
// A new count in Progress needs a line here as well as a new number in the assertion.
void AddUp(Progress& into, const Progress& part) {
  into.rows += part.rows;
  into.translated += part.translated;
  into.untranslated += part.untranslated;
  into.withErrors += part.withErrors;
  into.withWarnings += part.withWarnings;
  into.stale += part.stale;
  into.obsolete += part.obsolete;
}

}  // namespace

TranslationReview::TranslationReview(TResourceTable& table)
    : table_(table), cache_(std::make_shared<FindingsCache>()) {
  cache_->SetFields(FieldsOf(table_));
  // The table holds this pointer from here on, so the destructor has to take it back.
  table_.AddObserver(this);
}

TranslationReview::~TranslationReview() { table_.RemoveObserver(this); }

void TranslationReview::Counted(RowId row, RowSummary summary) {
  // Grows to the table's slots in one go instead of row by row; the new entries are 0, not
  // counted.
  if (row >= counted_.size()) counted_.resize(std::max<std::size_t>(table_.Rows().SlotCount(), row + 1));
  counted_[row] = summary.Bits() | kCounted;
}

std::optional<RowSummary> TranslationReview::CountedAs(RowId row) const {
  if (row >= counted_.size() || !(counted_[row] & kCounted)) return std::nullopt;
  return RowSummary::FromBits(counted_[row] & ~kCounted);
}

void TranslationReview::SetSources(std::shared_ptr<RowSources> sources) {
  cache_->SetSources(std::move(sources));
  countsValid_ = false;
  Changed();
}

// The sources are told first, because CountChange below asks for a summary that may depend on
// them.
void TranslationReview::SourcesChanged(std::optional<RowId> row) {
  RowSources* sources = cache_->Sources();
  if (!sources) return;
  if (!row) {
    sources->RowsReset();
  } else {
    sources->RowChanged(*row);
  }
  // While the views are suspended (a bulk command) nothing is shown: the counts are
  // made afresh when they resume (ViewReset), not row by row.
  if (table_.ViewsSuspended()) {
    countsValid_ = false;
    return;
  }
  // The tests stop at the first that fails, so only a live row of an open table reaches
  // CountChange. In the other cases the counts are made afresh at the next request.
  if (!row || !table_.IsOpen() || !table_.Rows().IsLive(*row) || !CountChange(*row)) countsValid_ = false;
  Changed();
}

void TranslationReview::Changed() {
  if (onChange_) onChange_();
}

void TranslationReview::SetTyped(std::optional<std::string> stored) {
  if (stored == typed_) return;
  typed_ = std::move(stored);
  Changed();
}

// The outer optional tells whether the screen has a text of its own to show, the inner one whether
// that text is null. Typed text goes before a pending edit. The view returned then points into
// typed_, so it must not be kept past the next change of that.
std::optional<StoredText> TranslationReview::ShownTranslation(std::size_t position) const {
  if (!table_.IsOpen() || table_.CurrentPosition() != position || !cache_->Fields().translated) return std::nullopt;
  if (typed_) return StoredText(*typed_);
  if (table_.State() != RowState::Edit) return std::nullopt;
  const StoredText shown = table_.ViewFieldValue(position, *cache_->Fields().translated);
  if (shown == cache_->Translated(table_.Rows(), table_.ViewRowId(position))) return std::nullopt;
  return shown;
}

// Swaps the current row's posted summary for the one its text on screen would give. The caller
// passes a copy of view_ or all_, which themselves stay as posted; otherwise each repaint would
// apply the swap again.
void TranslationReview::AdjustForCurrent(Progress& progress) {
  const std::optional<std::size_t> position = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
  if (!position) return;
  const std::optional<StoredText> shown = ShownTranslation(*position);
  if (!shown) return;
  const RowId row = table_.ViewRowId(*position);
  progress.Remove(cache_->Summary(table_.Rows(), row));
  progress.Add(Summarize(*shown, cache_->FindingsWith(table_.Rows(), row, *shown)));
}

void TranslationReview::Recount() {
  view_ = all_ = Progress();
  counted_.clear();
  // Set ahead of the return for a closed table, whose zero counts are thus valid until the next
  // event.
  countsValid_ = true;
  sameOriginal_.Clear();
  if (!table_.IsOpen()) return;
  // Comes before Refresh, since the findings worked out there depend on it.
  cache_->SetTranslationInOtherScript(TranslationsInOtherScript(table_));
  const RowReader& rows = table_.Rows();
  // With as many rows in view as there are live ones nothing is filtered out, and the marks per
  // row can be spared. A negative RowCount is taken as 0.
  const bool wholeTable = static_cast<std::size_t>(std::max(table_.RowCount(), 0)) == rows.LiveCount();
  std::vector<bool> inView;
  if (!wholeTable) {
    inView.assign(rows.SlotCount(), false);
    // Filled before the workers start and only read by them: vector<bool> packs several rows into
    // one byte, so writing it from several threads would be a data race.
    table_.ForEachInView([&](RowId row) { inView[row] = true; });
  }
  // The rows whose texts changed are checked on worker threads first; the fold
  // below then only reads their summaries.
  cache_->Refresh(rows);
  // Folded on worker threads too, each a stretch of row ids at a time into counts
  // of its own, added up at the end; each writes only its rows' entries.
  const std::size_t slots = rows.SlotCount();
  // Sized before the workers start, as a resize during the fold would move the entries under the
  // other threads.
  counted_.resize(slots);
  std::atomic<std::size_t> next{0};
  std::mutex adding;
  platform::OnWorkers(platform::PiecesFor(rows.LiveCount(), 32768), [&](std::size_t) {
    Progress all, view;
    // The shared counter hands each stretch to one worker. With 40000 slots they begin at 0, 16384
    // and 32768, the last one cut off at 40000; a worker that draws 49152 is done.
    for (std::size_t begin; (begin = next.fetch_add(kFoldStretch, std::memory_order_relaxed)) < slots;) {
      const std::size_t end = std::min(slots, begin + kFoldStretch);
      for (RowId row = static_cast<RowId>(begin); row < end; ++row) {
        if (!rows.IsLive(row)) continue;
        const RowSummary summary = cache_->Known(row).value_or(RowSummary());
        all.Add(summary);
        if (wholeTable || inView[row]) view.Add(summary);
        counted_[row] = summary.Bits() | kCounted;
      }
    }
    // Taken once per worker, after its last stretch, so the threads do not wait for each other row
    // by row.
    const std::lock_guard<std::mutex> lock(adding);
    AddUp(all_, all);
    AddUp(view_, view);
  });
}

// Prefers the summary the row was counted with and asks the cache only for a row not counted yet.
RowSummary TranslationReview::SummaryOf(RowId row) {
  if (const std::optional<RowSummary> counted = CountedAs(row)) return *counted;
  return cache_->Summary(table_.Rows(), row);
}

Progress TranslationReview::ViewProgress() {
  if (!countsValid_) Recount();
  Progress shown = view_;
  AdjustForCurrent(shown);
  return shown;
}

Progress TranslationReview::TableProgress() {
  if (!countsValid_) Recount();
  Progress shown = all_;
  AdjustForCurrent(shown);
  return shown;
}

Findings TranslationReview::FindingsAt(std::size_t position) {
  if (!table_.IsOpen() || position >= static_cast<std::size_t>(std::max(table_.RowCount(), 0))) return {};
  const RowId row = table_.ViewRowId(position);
  const std::optional<StoredText> shown = ShownTranslation(position);
  const StoredText translated = shown ? *shown : cache_->Translated(table_.Rows(), row);
  Findings findings = cache_->FindingsWith(table_.Rows(), row, translated);
  // Added last and only here: the summaries, and so the counts, do not include this finding.
  AddConsistency(row, translated, findings);
  return findings;
}

void TranslationReview::AddConsistency(RowId row, StoredText translated, Findings& findings) {
  const StoredText original = cache_->Original(table_.Rows(), row);
  if (!original || original->empty() || !translated || translated->empty()) return;
  const RowReader& rows = table_.Rows();
  const CheckedFields& fields = cache_->Fields();
  // Made at the first question after each count of the rows.
  if (!sameOriginal_.BuiltFor(rows)) sameOriginal_.Build(rows, *fields.original);
  ConsistencyIndex same;
  // The row goes in with its text on screen, and its posted text is skipped below. Otherwise
  // typing a new translation would make the row inconsistent with itself.
  same.Add(*original, *translated);
  sameOriginal_.ForEachRowOf(rows, *original, [&](RowId other) {
    if (other == row) return;
    const FieldValue otherTranslated = rows.Get(other, *fields.translated);
    // Rows not translated yet are no other translation, so they are left out.
    if (otherTranslated && !otherTranslated->empty()) same.Add(*original, *otherTranslated);
  });
  if (std::optional<Finding> finding = same.FindingFor(*original, *translated)) findings.push_back(std::move(*finding));
}

RowSummary TranslationReview::SummaryAt(std::size_t position) {
  if (!table_.IsOpen() || position >= static_cast<std::size_t>(std::max(table_.RowCount(), 0))) return {};
  const RowId row = table_.ViewRowId(position);
  if (const std::optional<StoredText> shown = ShownTranslation(position)) {
    return Summarize(*shown, cache_->FindingsWith(table_.Rows(), row, *shown));
  }
  return cache_->Summary(table_.Rows(), row);
}

Findings TranslationReview::CurrentFindings() {
  const std::optional<std::size_t> position = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
  return position ? FindingsAt(*position) : Findings();
}

std::optional<std::size_t> TranslationReview::NextToReview(bool forward, ReviewStop stop) {
  if (!table_.IsOpen() || table_.RowCount() <= 0) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(table_.RowCount());
  // Goes by the posted texts: what is being typed into the current row plays no part in the jump.
  auto stops = [&](RowId row) {
    const RowSummary summary = SummaryOf(row);
    return stop == ReviewStop::Untranslated ? summary.untranslated : summary.NeedsReview();
  };
  const std::optional<std::size_t> current = table_.CurrentPosition();
  if (current) {
    if (auto found = table_.FindInView(*current, forward, stops)) return found;
  }
  // Round past the end: from the first row (the last, going back) up to the current.
  const std::size_t edge = forward ? 0 : count - 1;
  // From the edge itself the search above has already gone through the rest of the view.
  if (current == edge) return std::nullopt;
  if (stops(table_.ViewRowId(edge))) return edge;
  std::optional<std::size_t> found = table_.FindInView(edge, forward, stops);
  // Drops a hit that is the current row or lies beyond it. With 5 rows and the current one at 3,
  // going forward, the search first goes on from 3, then asks row 0 and goes on from there; a hit
  // at 1 or 2 is returned, one at 3 means that no other row stops.
  if (found && current && (forward ? *found >= *current : *found <= *current)) return std::nullopt;
  return found;
}

TResourceTable::RowCondition TranslationReview::RowsToReview() const {
  // Captures the shared cache and not this, which is what lets a filter outlive the review.
  return [cache = cache_](const RowReader& rows, RowId row) { return cache->Summary(rows, row).NeedsReview(); };
}

void TranslationReview::ViewReset() {
  // The fields are looked up again, as the table may have been opened anew with others.
  cache_->SetFields(FieldsOf(table_));
  if (RowSources* sources = cache_->Sources()) sources->RowsReset();
  countsValid_ = false;
  counted_.clear();  // a table opened anew reuses row ids
  currentRow_ = CurrentRow();
  typed_.reset();
  Changed();
}

std::optional<RowId> TranslationReview::CurrentRow() const {
  const std::optional<std::size_t> position = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
  if (!position) return std::nullopt;
  return table_.ViewRowId(*position);
}

bool TranslationReview::CountChange(RowId row) {
  // Read before Counted overwrites the entry. A row without one cannot be corrected by a
  // difference, so false tells the caller to have the counts made afresh.
  const std::optional<RowSummary> before = CountedAs(row);
  const RowSummary after = cache_->Summary(table_.Rows(), row);
  Counted(row, after);
  if (!before) return false;
  if (*before != after) {
    view_.Remove(*before);
    view_.Add(after);
    all_.Remove(*before);
    all_.Add(after);
  }
  return true;
}

void TranslationReview::RowChanged(std::size_t position) {
  if (table_.IsOpen() && position < static_cast<std::size_t>(std::max(table_.RowCount(), 0))) {
    // The sources and the index of equal originals follow the row before it is counted.
    if (RowSources* sources = cache_->Sources()) sources->RowChanged(table_.ViewRowId(position));
    sameOriginal_.Follow(table_.Rows(), table_.ViewRowId(position));
    if (!CountChange(table_.ViewRowId(position))) countsValid_ = false;
  }
  Changed();
}

void TranslationReview::RowRemoved(std::size_t) {
  // The row that leaves is the current one: deleted, or posted to another place in
  // the order (it comes back at once through RowInserted).
  const std::optional<RowId> row = currentRow_;
  const std::optional<RowSummary> counted = row ? CountedAs(*row) : std::nullopt;
  if (!counted) {
    countsValid_ = false;
  } else if (!table_.Rows().IsLive(*row)) {
    // Deleted: the row is taken out as it was counted, and its entry set to 0, so that a later row
    // with this id does not pass for counted.
    view_.Remove(*counted);
    all_.Remove(*counted);
    counted_[*row] = 0;
  } else if (CurrentRow() != row || !CountChange(*row)) {
    // A live row that is still the current one was moved by a post, and its difference is enough.
    // Any other row that leaves has the counts made afresh.
    countsValid_ = false;
  }
  currentRow_ = CurrentRow();
  Changed();
}

void TranslationReview::RowInserted(std::size_t position) {
  if (RowSources* sources = cache_->Sources();
      sources && table_.IsOpen() && position < static_cast<std::size_t>(std::max(table_.RowCount(), 0))) {
    sources->RowChanged(table_.ViewRowId(position));
  }
  if (table_.IsOpen() && position < static_cast<std::size_t>(std::max(table_.RowCount(), 0))) {
    sameOriginal_.Follow(table_.Rows(), table_.ViewRowId(position));
  }
  // A posted row that moved was counted as it left; any other row is new here.
  const bool moved = table_.IsOpen() && position < static_cast<std::size_t>(std::max(table_.RowCount(), 0)) &&
                     currentRow_ && table_.ViewRowId(position) == *currentRow_ && CountedAs(*currentRow_);
  // A moved row was corrected in RowRemoved, so counting it here would count it twice.
  if (!moved) countsValid_ = false;
  Changed();
}

void TranslationReview::CurrentRowChanged() {
  // The typed text belonged to the row left behind. The counts stay valid, since they do not
  // depend on which row is current.
  typed_.reset();
  currentRow_ = CurrentRow();
  Changed();
}

}  // namespace editor::checks
