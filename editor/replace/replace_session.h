// What the search-and-replace dialog shows and does, without Qt: the preview made
// from the dialog's fields, its entries (every change, then the rows whose Original
// has the text, read-only) with their plain texts and the spans to mark, and the
// application of one change or of all of them, with what to tell the translator.
// Texts for the translator are the dialog's own (Chinese, as the find dialog's).
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/replace/replace_apply.h"
#include "editor/replace/replace_preview.h"
#include "editor/replace/text_search.h"

namespace editor::replace {

struct ReplaceRequest {
  SearchOptions search;
  std::string replacement;  // UTF-8
  Scope scope = Scope::RowsInView;
};

// A plain text (UTF-8) and the spans of it to mark.
struct MarkedText {
  std::string text;
  std::vector<Match> marks;
};

struct EntryView {
  bool isChange = true;     // false: found in the Original, shown and never replaced
  bool applicable = false;  // a change that can be stored and whose row is as the preview read it
  std::string resFile, resId;
  MarkedText before;        // a change: the Translated text; a hit: the Original
  MarkedText after;         // a change only
  std::string problems;     // findings the change brings, why it cannot be applied
};

// Puts changes into the table as one step; the window's, which posts a pending edit
// first and keeps the history.
using ApplyChanges = std::function<ApplyOutcome(std::span<const Change>)>;

class ReplaceSession {
 public:
  explicit ReplaceSession(const TResourceTable& table) : table_(table) {}

  // Makes the preview of `request` over the table as it is posted. A pattern or a
  // replacement that cannot work leaves an empty preview and says why in Note().
  void MakePreview(const ReplaceRequest& request);
  // Makes the last request's preview again (after the table changed).
  void Refresh();
  // Drops the request and its preview (the dialog's fields changed).
  void Forget();

  std::size_t EntryCount() const;
  std::size_t ChangeCount() const { return preview_.changes.size(); }
  // Entry `index` as the table now holds its row (empty for an index out of range).
  EntryView Entry(std::size_t index) const;
  // The row of entry `index`; none out of range.
  std::optional<RowId> RowOf(std::size_t index) const;

  // Applies the change of entry `index`, or every change that can be applied, then
  // makes the preview again; Note() says what was done and what was skipped.
  ApplyOutcome ApplyOne(std::size_t index, const ApplyChanges& apply);
  ApplyOutcome ApplyAll(const ApplyChanges& apply);

  // What the last preview found, or the last application did, or why it could not.
  const std::string& Note() const { return note_; }
  bool PatternFailed() const { return patternFailed_; }

 private:
  ApplyOutcome Applied(const std::function<ApplyOutcome()>& apply);
  // The preview after an application: carried over from the one before when the
  // application's step was all that changed the rows since (PreviewAgain), else
  // made afresh.
  void PreviewAfter(const ApplyOutcome& outcome);
  // Frees `old` on a worker: a preview of a million changes takes a tenth of a second
  // to free, which the translator need not wait for.
  void Retire(Preview old);
  std::string PreviewSummary() const;

  const TResourceTable& table_;
  std::optional<ReplaceRequest> request_;
  std::optional<TextSearch> search_;
  Preview preview_;
  std::string note_;
  bool patternFailed_ = false;
  std::future<void> retiring_;  // the preview Retire frees; waited for before the next and at the end
};

// What an application did, for the translator.
std::string DescribeOutcome(const ApplyOutcome& outcome);

}  // namespace editor::replace
