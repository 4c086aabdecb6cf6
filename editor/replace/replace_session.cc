/*
 * Keeps one request, its compiled search and its preview together, and turns them into entries and
 * messages for display. A new request or a refresh replaces search and preview as a pair, and a
 * failing pattern leaves both empty with the reason in the note. Applying hands changes to a
 * callback, which does the writing, then brings the preview up to date, waits for the step to
 * settle and writes the note last. Entries are numbered through the changes first and the hits in
 * the Original after them, and their texts are read from the table at each call.
 */
#include "editor/replace/replace_session.h"

#include <system_error>

#include "editor/checks/table_checks.h"
#include "editor/plain_text/plain_text.h"

namespace editor::replace {
namespace {

std::string Count(std::size_t n) { return std::to_string(n); }

// The findings come as a parameter because the session makes its previews with
// Findings::WhenShown, which leaves `change.broken` empty.
std::string Problems(const Change& change, const checks::Findings& broken) {
  std::string problems;
  auto add = [&](const std::string& problem) {
    if (!problems.empty()) problems += "; ";
    problems += problem;
  };
  if (!change.refusal.empty()) add("无法保存: " + change.refusal);
  for (const checks::Finding& finding : broken) {
    add(std::string(checks::SeverityName(finding.severity)) + ": " + std::string(checks::KindName(finding.kind)) +
        ": " + finding.message);
  }
  return problems;
}

}  // namespace

void ReplaceSession::MakePreview(const ReplaceRequest& request) {
  request_ = request;
  Refresh();
}

void ReplaceSession::Retire(Preview old) {
  if (retiring_.valid()) retiring_.wait();
  try {
    // Moved into the worker's own frame, so that the worker frees it.
    retiring_ = std::async(std::launch::async, [old = std::move(old)]() mutable { Preview freed = std::move(old); });
  } catch (const std::system_error&) {
    // No thread to be had: it is freed here.
  }
}

void ReplaceSession::Refresh() {
  Retire(std::move(preview_));
  // A moved-from preview keeps its plain numbers, such as `rowChanges`, so it is replaced by a new
  // one.
  preview_ = {};
  search_.reset();
  patternFailed_ = false;
  if (!request_) return;
  try {
    // Both making the search and running it may throw EPatternError; the handler then undoes what
    // either has left behind.
    search_.emplace(request_->search);
    preview_ = PreviewReplace(table_, *search_, request_->replacement, request_->scope, Findings::WhenShown);
    note_ = PreviewSummary();
  } catch (const EPatternError& failure) {
    preview_ = {};
    search_.reset();
    patternFailed_ = true;
    note_ = std::string("无法查找: ") + failure.what();
  }
}

void ReplaceSession::Forget() {
  request_.reset();
  Refresh();
  note_.clear();
}

// Needs a request, which Refresh has made sure of. Two changes with 3 and 1 matches, one of them
// refused, give "4 处替换, 2 行 (1 行无法保存)".
std::string ReplaceSession::PreviewSummary() const {
  if (request_->search.pattern.empty()) return "请输入查找内容";
  std::size_t replacements = 0, refused = 0;
  for (const Change& change : preview_.changes) {
    replacements += change.replacements;
    refused += !change.refusal.empty();
  }
  if (preview_.changes.empty() && preview_.inOriginal.empty()) return "没有找到";
  std::string summary = Count(replacements) + " 处替换, " + Count(preview_.changes.size()) + " 行";
  if (refused) summary += " (" + Count(refused) + " 行无法保存)";
  if (!preview_.inOriginal.empty()) summary += "; 原文中找到 " + Count(preview_.inOriginal.size()) + " 行 (只读)";
  return summary;
}

std::size_t ReplaceSession::EntryCount() const { return preview_.changes.size() + preview_.inOriginal.size(); }

EntryView ReplaceSession::Entry(std::size_t index) const {
  EntryView entry;
  if (index >= EntryCount() || !search_) return entry;
  plain_text::PlainText plain;
  if (index >= preview_.changes.size()) {
    // With 3 changes and 2 hits, index 4 is the second hit: 4 - 3 = 1.
    const OriginalHit& hit = preview_.inOriginal[index - preview_.changes.size()];
    const RowTexts texts = TextsOf(table_, hit.row);
    entry.isChange = false;
    entry.resFile = texts.resFile;
    entry.resId = texts.resId;
    entry.before.text = plain_text::PlainView(texts.original, plain);
    entry.before.marks = hit.matches;
    entry.problems = "原文 (只读)";
    return entry;
  }
  const Change& change = preview_.changes[index];
  if (!table_.Rows().IsLive(change.row)) {
    entry.problems = "此行已不存在";
    return entry;
  }
  const RowTexts texts = TextsOf(table_, change.row);
  entry.resFile = texts.resFile;
  entry.resId = texts.resId;
  entry.before.text = plain_text::PlainView(texts.translated, plain);
  try {
    // Searched again in the present text, so that the marks fit what is shown even where the row
    // has changed since the preview.
    search_->FindAll(entry.before.text, entry.before.marks);
    search_->ReplaceAll(entry.before.text, request_->replacement, entry.after.text, &entry.after.marks);
  } catch (const EPatternError& failure) {
    entry.problems = failure.what();
    return entry;
  }
  const bool unchanged = StoredHash(texts.translated) == change.beforeHash;
  // The findings the change brings, found as it is shown; a text changed since the
  // preview is not replaced, and what the change would bring to it is moot.
  checks::Findings broken;
  if (unchanged) {
    const checks::CheckedFields fields = checks::FieldsOf(table_);
    const RowReader& rows = table_.Rows();
    const FieldValue original = fields.original ? rows.Get(change.row, *fields.original) : std::nullopt;
    broken = BrokenBy(original, rows.Get(change.row, *fields.translated), change.after);
  }
  entry.problems = Problems(change, broken);
  if (!unchanged) entry.problems = "此行自预览后已更改, 不替换" + (entry.problems.empty() ? "" : "; " + entry.problems);
  entry.applicable = unchanged && change.refusal.empty();
  return entry;
}

std::optional<RowId> ReplaceSession::RowOf(std::size_t index) const {
  if (index < preview_.changes.size()) return preview_.changes[index].row;
  if (index < EntryCount()) return preview_.inOriginal[index - preview_.changes.size()].row;
  return std::nullopt;
}

// The order matters: the preview is remade before the wait in `settle`, using that time, and the
// note is set last because Refresh writes its own summary there.
ApplyOutcome ReplaceSession::Applied(const std::function<ApplyOutcome()>& apply) {
  ApplyOutcome outcome;
  try {
    outcome = apply();
  } catch (...) {
    Refresh();  // what was applied before the failure stays applied: the preview shows what is left
    throw;
  }
  PreviewAfter(outcome);  // meanwhile the step's record may be going to the disk
  if (outcome.settle) outcome.settle();
  note_ = DescribeOutcome(outcome);
  return outcome;
}

void ReplaceSession::PreviewAfter(const ApplyOutcome& outcome) {
  // The step must begin at the count the preview was made at and end at the present one. With a
  // preview at 40 and a step from 40 to 43, the table must now stand at 43; an edit made before
  // the step would have it begin at 41. A lifted filter rules carrying over out too, as other rows
  // are then in view.
  const bool onlyTheStep = !outcome.revealed && preview_.rowChanges == outcome.rowChangesBefore &&
                           table_.Rows().Changes() == outcome.rowChangesAfter;
  if (search_ && request_ && onlyTheStep) {
    try {
      // `preview_` is given away here; if nothing comes back, the Refresh below fills it again.
      std::optional<Preview> again = PreviewAgain(table_, *search_, request_->replacement, request_->scope,
                                                  Findings::WhenShown, std::move(preview_));
      if (again) {
        preview_ = std::move(*again);
        return;
      }
    } catch (const EPatternError&) {
      // Said by the preview made afresh.
    }
  }
  Refresh();
}

ApplyOutcome ReplaceSession::ApplyOne(std::size_t index, const ApplyChanges& apply) {
  if (index >= preview_.changes.size()) {
    note_ = index < EntryCount() ? "原文中的文字不替换" : "请先选择一项替换";
    return {};
  }
  // A copy, so that the span given to `apply` does not depend on `preview_` staying as it is
  // during the call.
  const Change change = preview_.changes[index];
  return Applied([&] { return apply(std::span<const Change>(&change, 1)); });
}

ApplyOutcome ReplaceSession::ApplyAll(const ApplyChanges& apply) {
  if (preview_.changes.empty()) {
    note_ = "没有可替换的内容";
    return {};
  }
  // Moved out to spare a copy of every text, and put back once `apply` returns, since PreviewAfter
  // needs them. If it throws they are not put back, and Refresh makes the list anew.
  std::vector<Change> changes = std::move(preview_.changes);
  return Applied([&] {
    const ApplyOutcome outcome = apply(changes);
    preview_.changes = std::move(changes);  // what the preview after carries over
    return outcome;
  });
}

// The applied count is told even when zero, the others only when they are not: 5 applied and 1
// refused give "已替换 5 行; 1 行无法保存, 未替换".
std::string DescribeOutcome(const ApplyOutcome& outcome) {
  std::string told = "已替换 " + Count(outcome.applied) + " 行";
  if (outcome.changedMeanwhile) told += "; " + Count(outcome.changedMeanwhile) + " 行自预览后已更改, 已跳过";
  if (outcome.refused) told += "; " + Count(outcome.refused) + " 行无法保存, 未替换";
  if (outcome.missing) told += "; " + Count(outcome.missing) + " 行已不存在";
  return told;
}

}  // namespace editor::replace
