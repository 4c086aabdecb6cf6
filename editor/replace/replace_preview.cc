/*
 * Builds the list of changes a replacement would make, reading the table and writing nothing to
 * it. The rows are listed once, split into stretches that worker threads take in turn, and each
 * stretch's builder turns texts into plain form, searches them, replaces, and converts the result
 * back to stored form. The parts are then joined by stretch number, so the order does not depend
 * on which worker finished first. Each change keeps a hash of the text it was made from, and the
 * preview a digest of its rows; a later pass uses both to remake just the entries whose texts
 * differ.
 */
#include "editor/replace/replace_preview.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <span>

#include "platform/parallel_for.h"

#include "editor/checks/table_checks.h"
#include "editor/checks/translation_checker.h"
#include "editor/plain_text/plain_text.h"
#include "editor/plain_text/stored_width.h"
#include "editor/table/stored_text.h"
#include "text/code_page.h"

namespace editor::replace {
namespace {

constexpr std::size_t kRowsPerStretch = 4096;

struct Fields {
  std::size_t file, id, original, translated;
};

// None unless all four fields are there: the two checked ones are tested, and an exception from
// FieldIndex for the other two is turned into none.
std::optional<Fields> FieldsOf(const TResourceTable& table) {
  const checks::CheckedFields checked = checks::FieldsOf(table);
  if (!checked.original || !checked.translated) return std::nullopt;
  try {
    return Fields{table.FieldIndex("ResFile"), table.FieldIndex("ResID"), *checked.original, *checked.translated};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The findings of `after` that `before` does not have, one for one by kind and
// severity (messages name places, which a replacement moves).
checks::Findings Broken(const checks::Findings& before, checks::Findings after) {
  // Each finding of `before` cancels one of `after` at most. With one before and two of the same
  // kind and severity after, the first is erased and the second stays as new. The marks live
  // outside the predicate, which the algorithm may copy.
  std::vector<bool> matched(before.size());
  std::erase_if(after, [&](const checks::Finding& finding) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (!matched[i] && before[i].kind == finding.kind && before[i].severity == finding.severity) {
        matched[i] = true;
        return true;
      }
    }
    return false;
  });
  return after;
}

// Why `after` cannot be stored in a field of `width` as it is; empty when it can.
std::string Refusal(const std::string& after, std::size_t width) {
  // Converts the text to the code page and back: a character that does not survive the trip makes
  // the two differ. With a UTF-8 code page the test is skipped.
  if (!text::CodePageIsUtf8() && TextToStored(StoredToText(after)) != after) {
    return "the code page " + text::CodePage() + " has not every character of the new text";
  }
  const plain_text::WidthUse use = plain_text::UseOfWidth(after, width);
  if (!use.Fits()) {
    return "the new text takes " + std::to_string(use.bytes) + " bytes of a field of " + std::to_string(width);
  }
  return {};
}

// Finds what a change brings with a checker it keeps.
class BrokenFinder {
 public:
  checks::Findings Find(std::optional<std::string_view> original, std::optional<std::string_view> before,
                        std::string_view after) {
    // Only a text with findings can have new ones.
    checker_.Check(original, after, findingsAfter_);
    if (findingsAfter_.empty()) return {};
    checker_.Check(original, before, findingsBefore_);
    if (findingsAfter_ == findingsBefore_) return {};
    return Broken(findingsBefore_, findingsAfter_);
  }

 private:
  checks::TranslationChecker checker_;
  checks::Findings findingsBefore_, findingsAfter_;
};

// Works through the rows of one stretch. It keeps references to the rows and the search and a view
// of the replacement, so these must outlive it. The buffers `plain_`, `replaced_` and `matches_`
// are reused from row to row, so a builder belongs to one thread at a time.
class PreviewBuilder {
 public:
  PreviewBuilder(const TResourceTable& table, const Fields& fields, const TextSearch& search,
                 std::string_view replacement, Findings findings)
      : rows_(table.Rows()), width_(table.FieldWidth(fields.translated)), fields_(fields), search_(search),
        replacement_(replacement), findings_(findings) {}

  void Visit(RowId row, bool inView) {
    const FieldValue original = rows_.Get(row, fields_.original);
    if (original) {
      // `plain_` serves both texts of the row, so the search of the Original is finished, and its
      // matches copied into the preview, before ChangeOf uses the buffer again.
      search_.FindAll(plain_text::PlainView(*original, plain_), matches_);
      if (!matches_.empty()) {
        preview_.inOriginal.push_back({row, inView, matches_});
      }
    }
    if (std::optional<Change> change = ChangeOf(row, inView, original)) preview_.changes.push_back(std::move(*change));
  }

  // The change of the row's Translated text, whose Original is `original`; none
  // when it has none.
  std::optional<Change> ChangeOf(RowId row, bool inView, FieldValue original) {
    const FieldValue translated = rows_.Get(row, fields_.translated);
    if (!translated) return std::nullopt;
    const std::size_t count = search_.ReplaceAll(plain_text::PlainView(*translated, plain_), replacement_, replaced_);
    if (count == 0) return std::nullopt;
    // The row's own two texts decide the line break written back; a null Original is passed as an
    // empty one.
    std::string after = plain_text::ToStored(
        replaced_, *translated, plain_text::LineBreakFor(original.value_or(std::string_view()), *translated));
    if (after == *translated) return std::nullopt;  // "a" replaced by "a": nothing changes
    Change change{row, inView, static_cast<std::uint32_t>(count), StoredHash(*translated), std::move(after), {}, {}};
    if (findings_ == Findings::Now) change.broken = broken_.Find(original, translated, change.after);
    // A refused change stays in the list with its reason, so that it can be shown;
    // ApplyReplacements skips it.
    change.refusal = Refusal(change.after, width_);
    return change;
  }

  Preview Take() { return std::move(preview_); }

 private:
  const RowReader& rows_;
  std::size_t width_;
  Fields fields_;
  const TextSearch& search_;
  std::string_view replacement_;
  Findings findings_;
  Preview preview_;
  plain_text::PlainText plain_;
  std::string replaced_;
  std::vector<Match> matches_;
  BrokenFinder broken_;
};

}  // namespace

// The openness of the table is tested before its fields are looked up. A closed table, a lacking
// field or a dead row gives four empty views.
RowTexts TextsOf(const TResourceTable& table, RowId row) {
  RowTexts texts;
  const std::optional<Fields> fields = table.IsOpen() ? FieldsOf(table) : std::nullopt;
  if (!fields || !table.Rows().IsLive(row)) return texts;
  const RowReader& rows = table.Rows();
  texts.resFile = rows.Get(row, fields->file).value_or("");
  texts.resId = rows.Get(row, fields->id).value_or("");
  texts.original = rows.Get(row, fields->original).value_or("");
  texts.translated = rows.Get(row, fields->translated).value_or("");
  return texts;
}

// std::hash promises equal results only within one run of the program, so these values are for
// comparing in memory and must not be stored in a file.
std::uint64_t StoredHash(std::string_view stored) { return std::hash<std::string_view>()(stored); }

checks::Findings BrokenBy(std::optional<std::string_view> original, std::optional<std::string_view> before,
                          std::string_view after) {
  return BrokenFinder().Find(original, before, after);
}

namespace {

// The rows a preview of `scope` goes through, in the order it lists them; `inView`
// receives where the view's rows end.
std::vector<RowId> RowsOf(const TResourceTable& table, Scope scope, std::size_t& inView) {
  std::vector<RowId> rows;
  rows.reserve(static_cast<std::size_t>(std::max(table.RowCount(), 0)));
  table.ForEachInView([&](RowId row) { rows.push_back(row); });
  inView = rows.size();
  if (scope == Scope::AllRows) {
    const RowReader& store = table.Rows();
    // Indexed by row number, to add the hidden rows without repeating those in view. If the view
    // shows 5 then 2 of the live rows 0 to 5, the result is 5, 2, 0, 1, 3, 4 with `inView` 2.
    std::vector<bool> seen(store.SlotCount());
    for (RowId row : rows) seen[row] = true;
    for (RowId row = 0; row < store.SlotCount(); ++row) {
      if (store.IsLive(row) && !seen[row]) rows.push_back(row);
    }
  }
  return rows;
}

// The multiplication after each row makes the order count, and `inView` in the starting value
// tells apart equal lists whose view ends elsewhere. Unsigned overflow just wraps.
std::uint64_t DigestOf(std::span<const RowId> rows, std::size_t inView) {
  std::uint64_t digest = 1469598103934665603ull ^ inView;
  for (RowId row : rows) digest = (digest ^ row) * 1099511628211ull;
  return digest;
}

// Runs `visit(builder, i)` for i in [0, count) in stretches on worker threads, each
// stretch with a builder and a search of its own; `done(stretch, builder)` after each.
void EachStretch(const TResourceTable& table, const Fields& fields, const TextSearch& search,
                 std::string_view replacement, Findings findings, std::size_t count,
                 const std::function<void(PreviewBuilder&, std::size_t)>& visit,
                 const std::function<void(std::size_t, PreviewBuilder&)>& done) {
  // Rounds up: 10000 rows make (10000 + 4095) / 4096 = 3 stretches, of 4096, 4096 and 1808 rows.
  // No rows make none.
  const std::size_t stretches = (count + kRowsPerStretch - 1) / kRowsPerStretch;
  std::atomic<std::size_t> next{0};
  platform::OnWorkers(platform::PiecesFor(count, 32768), [&](std::size_t) {
    std::optional<TextSearch> own;
    const TextSearch* using_ = &search;
    // Workers draw stretch numbers from the shared counter, so each number goes to one worker, and
    // a number past the last ends that worker's loop.
    for (std::size_t stretch = next++; stretch < stretches; stretch = next++) {
      // The caller's search serves stretch 0 alone, which one worker gets; for later stretches a
      // worker makes its own once and keeps it. No search is thus used by two threads, and a small
      // table needs no second one.
      if (stretch > 0 && !own) {
        own.emplace(search.Options());
        using_ = &*own;
      }
      PreviewBuilder builder(table, fields, *using_, replacement, findings);
      const std::size_t end = std::min(count, (stretch + 1) * kRowsPerStretch);
      for (std::size_t i = stretch * kRowsPerStretch; i < end; ++i) visit(builder, i);
      // Runs on the worker, possibly at the same time as others, so a callback may write only to
      // what belongs to its stretch.
      done(stretch, builder);
    }
  });
}

// EachStretch, the stretches' previews joined in order.
Preview InStretches(const TResourceTable& table, const Fields& fields, const TextSearch& search,
                    std::string_view replacement, Findings findings, std::size_t count,
                    const std::function<void(PreviewBuilder&, std::size_t)>& visit) {
  const std::size_t stretches = (count + kRowsPerStretch - 1) / kRowsPerStretch;
  // Sized in full beforehand: each worker fills its own slot and the vector never grows under
  // them.
  std::vector<Preview> parts(stretches);
  EachStretch(table, fields, search, replacement, findings, count, visit,
              [&](std::size_t stretch, PreviewBuilder& builder) { parts[stretch] = builder.Take(); });
  if (stretches == 1) return std::move(parts[0]);
  Preview preview;
  std::size_t changes = 0, hits = 0;
  for (const Preview& part : parts) {
    changes += part.changes.size();
    hits += part.inOriginal.size();
  }
  preview.changes.reserve(changes);
  preview.inOriginal.reserve(hits);
  for (Preview& part : parts) {
    std::move(part.changes.begin(), part.changes.end(), std::back_inserter(preview.changes));
    std::move(part.inOriginal.begin(), part.inOriginal.end(), std::back_inserter(preview.inOriginal));
  }
  return preview;
}

}  // namespace

Preview PreviewReplace(const TResourceTable& table, const TextSearch& search, std::string_view replacement,
                       Scope scope, Findings findings) {
  const std::optional<Fields> fields = table.IsOpen() ? FieldsOf(table) : std::nullopt;
  if (!fields) return {};
  std::size_t inView = 0;
  const std::vector<RowId> rows = RowsOf(table, scope, inView);
  // RowsOf lists the view's rows first, so the position alone tells whether a row was in view.
  Preview preview = InStretches(table, *fields, search, replacement, findings, rows.size(),
                                [&](PreviewBuilder& builder, std::size_t i) { builder.Visit(rows[i], i < inView); });
  preview.rowChanges = table.Rows().Changes();
  preview.rowsDigest = DigestOf(rows, inView);
  return preview;
}

// `old` is taken by value and its changes are rewritten in place. When none is returned after it
// was moved in, the caller has lost it and has to make a new preview.
std::optional<Preview> PreviewAgain(const TResourceTable& table, const TextSearch& search, std::string_view replacement,
                                    Scope scope, Findings findings, Preview old) {
  const std::optional<Fields> fields = table.IsOpen() ? FieldsOf(table) : std::nullopt;
  if (!fields) return std::nullopt;
  std::size_t inView = 0;
  const std::vector<RowId> rows = RowsOf(table, scope, inView);
  if (DigestOf(rows, inView) != old.rowsDigest) return std::nullopt;
  // A row without a change before has the text it had, which the search did not find;
  // a row whose text changed is looked at again, its new change (if any) taking the
  // old one's place in the list.
  const RowReader& store = table.Rows();
  // Bytes and not std::vector<bool>, whose packed bits would have workers writing to the same
  // memory for different changes.
  std::vector<std::uint8_t> dropped(old.changes.size());
  EachStretch(
      table, *fields, search, replacement, findings, old.changes.size(),
      [&](PreviewBuilder& builder, std::size_t i) {
        Change& change = old.changes[i];
        if (!store.IsLive(change.row)) {
          dropped[i] = 1;
          return;
        }
        const FieldValue now = store.Get(change.row, fields->translated);
        // An applied row fails this test, since it now holds the new text, and is searched again.
        // After "a" is replaced by "ab" the row still matches and gets a change from "ab" to
        // "abb"; after "a" is replaced by "b" nothing is found and the entry is dropped.
        if (now && StoredHash(*now) == change.beforeHash) return;
        std::optional<Change> again = builder.ChangeOf(change.row, change.inView, store.Get(change.row, fields->original));
        if (again) {
          change = std::move(*again);
        } else {
          dropped[i] = 1;
          change = Change();  // its texts freed here, beside the others
        }
      },
      [](std::size_t, PreviewBuilder&) {});
  Preview preview;
  preview.changes = std::move(old.changes);
  // Closes the gaps in place and keeps the order: with the second of three dropped, the third
  // moves to index 1 and `kept` ends at 2. The test of `kept != i` avoids moving a change onto
  // itself.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < preview.changes.size(); ++i) {
    if (dropped[i]) continue;
    if (kept != i) preview.changes[kept] = std::move(preview.changes[i]);
    ++kept;
  }
  preview.changes.resize(kept);
  preview.inOriginal = std::move(old.inOriginal);
  // The present count, not the old one, so that the next application can be compared with this
  // preview in its turn.
  preview.rowChanges = table.Rows().Changes();
  preview.rowsDigest = old.rowsDigest;
  return preview;
}

}  // namespace editor::replace
