#include "editor/checks/translation_review.h"

#include <algorithm>

#include "editor/checks/table_checks.h"

namespace editor::checks {
namespace {

constexpr std::uint8_t kCounted = 0x80;

}  // namespace

TranslationReview::TranslationReview(TResourceTable& table)
    : table_(table), cache_(std::make_shared<FindingsCache>()) {
  cache_->SetFields(FieldsOf(table_));
  table_.AddObserver(this);
}

TranslationReview::~TranslationReview() { table_.RemoveObserver(this); }

void TranslationReview::Counted(RowId row, RowSummary summary) {
  if (row >= counted_.size()) counted_.resize(std::max<std::size_t>(table_.Rows().SlotCount(), row + 1));
  counted_[row] = summary.Bits() | kCounted;
}

std::optional<RowSummary> TranslationReview::CountedAs(RowId row) const {
  if (row >= counted_.size() || !(counted_[row] & kCounted)) return std::nullopt;
  return RowSummary::FromBits(counted_[row] & ~kCounted);
}

void TranslationReview::Changed() {
  if (onChange_) onChange_();
}

void TranslationReview::SetTyped(std::optional<std::string> stored) {
  if (stored == typed_) return;
  typed_ = std::move(stored);
  Changed();
}

std::optional<StoredText> TranslationReview::ShownTranslation(std::size_t position) const {
  if (!table_.IsOpen() || table_.CurrentPosition() != position || !cache_->Fields().translated) return std::nullopt;
  if (typed_) return StoredText(*typed_);
  if (table_.State() != RowState::Edit) return std::nullopt;
  const StoredText shown = table_.ViewFieldValue(position, *cache_->Fields().translated);
  if (shown == cache_->Translated(table_.Rows(), table_.ViewRowId(position))) return std::nullopt;
  return shown;
}

void TranslationReview::AdjustForCurrent(Progress& progress) {
  const std::optional<std::size_t> position = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
  if (!position) return;
  const std::optional<StoredText> shown = ShownTranslation(*position);
  if (!shown) return;
  const RowId row = table_.ViewRowId(*position);
  progress.Remove(cache_->Summary(table_.Rows(), row));
  progress.Add(Summarize(*shown, cache_->FindingsWith(table_.Rows(), row, *shown)));
}

Progress TranslationReview::ViewProgress() {
  if (!viewCounted_) {
    view_ = Progress();
    table_.ForEachInView([&](RowId row) {
      const RowSummary summary = cache_->Summary(table_.Rows(), row);
      view_.Add(summary);
      Counted(row, summary);
    });
    viewCounted_ = true;
  }
  Progress shown = view_;
  AdjustForCurrent(shown);
  return shown;
}

Progress TranslationReview::TableProgress() {
  if (!allCounted_) {
    all_ = Progress();
    if (table_.IsOpen()) {
      const RowStore& rows = table_.Rows();
      for (RowId row = 0; row < rows.SlotCount(); ++row) {
        if (!rows.IsLive(row)) continue;
        const RowSummary summary = cache_->Summary(rows, row);
        all_.Add(summary);
        Counted(row, summary);
      }
    }
    allCounted_ = true;
  }
  Progress shown = all_;
  AdjustForCurrent(shown);
  return shown;
}

Findings TranslationReview::FindingsAt(std::size_t position) {
  if (!table_.IsOpen() || position >= static_cast<std::size_t>(std::max(table_.RowCount(), 0))) return {};
  const RowId row = table_.ViewRowId(position);
  if (const std::optional<StoredText> shown = ShownTranslation(position)) {
    return cache_->FindingsWith(table_.Rows(), row, *shown);
  }
  return cache_->FindingsOf(table_.Rows(), row);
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
  auto stops = [&](RowId row) {
    const RowSummary summary = cache_->Summary(table_.Rows(), row);
    return stop == ReviewStop::Untranslated ? summary.untranslated : summary.NeedsReview();
  };
  const std::optional<std::size_t> current = table_.CurrentPosition();
  if (current) {
    if (auto found = table_.FindInView(*current, forward, stops)) return found;
  }
  // Round past the end: from the first row (the last, going back) up to the current.
  const std::size_t edge = forward ? 0 : count - 1;
  if (current == edge) return std::nullopt;
  if (stops(table_.ViewRowId(edge))) return edge;
  std::optional<std::size_t> found = table_.FindInView(edge, forward, stops);
  if (found && current && (forward ? *found >= *current : *found <= *current)) return std::nullopt;
  return found;
}

TResourceTable::RowCondition TranslationReview::RowsToReview() const {
  return [cache = cache_](const RowStore& rows, RowId row) { return cache->Summary(rows, row).NeedsReview(); };
}

void TranslationReview::ViewReset() {
  cache_->SetFields(FieldsOf(table_));
  viewCounted_ = allCounted_ = false;
  counted_.clear();  // a table opened anew reuses row ids
  typed_.reset();
  Changed();
}

void TranslationReview::RowChanged(std::size_t position) {
  if (table_.IsOpen() && position < static_cast<std::size_t>(std::max(table_.RowCount(), 0))) {
    const RowId row = table_.ViewRowId(position);
    const std::optional<RowSummary> before = CountedAs(row);
    const RowSummary after = cache_->Summary(table_.Rows(), row);
    if (!before) {
      viewCounted_ = allCounted_ = false;
    } else if (*before != after) {
      view_.Remove(*before);
      view_.Add(after);
      all_.Remove(*before);
      all_.Add(after);
      Counted(row, after);
    }
  }
  Changed();
}

void TranslationReview::RowInserted(std::size_t) {
  viewCounted_ = allCounted_ = false;
  Changed();
}

void TranslationReview::RowRemoved(std::size_t) {
  viewCounted_ = allCounted_ = false;
  Changed();
}

void TranslationReview::CurrentRowChanged() {
  typed_.reset();
  Changed();
}

}  // namespace editor::checks
