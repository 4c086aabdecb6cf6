// The findings of the working table's rows, checked once per change of a row's
// texts. Each row's entry holds a hash of its Original and Translated values (and
// of what the translation was made against, when sources are set) and the summary
// of their findings; an entry whose hash no longer matches is checked
// again, so the cache follows every change (an edit, an import, a table opened
// anew) without being told of it, and a repaint or a count costs a hash per row.
// The entry before each row's present one is kept too, so that going back to the
// texts before (another language chosen, then the first again) checks nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "editor/checks/row_sources.h"
#include "editor/checks/row_summary.h"
#include "editor/checks/translation_checker.h"
#include "editor/table/row_reader.h"

namespace editor::checks {

// Where the two texts lie in the table's rows; a table without one of them has no
// findings.
struct CheckedFields {
  std::optional<std::size_t> original;
  std::optional<std::size_t> translated;
};

class FindingsCache {
 public:
  void SetFields(CheckedFields fields) { fields_ = fields; }
  const CheckedFields& Fields() const { return fields_; }
  // What each row's translation was made against, for the stale check; none: not
  // known, no row is stale.
  void SetSources(std::shared_ptr<RowSources> sources) { sources_ = std::move(sources); }
  RowSources* Sources() const { return sources_.get(); }
  MadeAgainst MadeAgainstOf(const RowReader& rows, RowId row) const;
  // The translations are written in another script than the Latin originals
  // (TranslationsInOtherScript): a single Latin word left unchanged counts. A row
  // is checked again under a changed setting (it is part of what an entry was made
  // against); entries made under either setting are kept.
  void SetTranslationInOtherScript(bool other);

  // The row's summary, checking it when its texts changed since it was last asked.
  RowSummary Summary(const RowReader& rows, RowId row);
  // Brings the entry of every live row up to date, as Summary would one row after
  // another, checking the rows whose texts changed on worker threads, each a
  // stretch of row ids at a time. The store is only read; nothing may change it
  // meanwhile.
  void Refresh(const RowReader& rows);
  // The summary the row had when it was last checked; none when it never was.
  std::optional<RowSummary> Known(RowId row) const;
  // The findings of the row's texts as they are now (not cached: for one row).
  Findings FindingsOf(const RowReader& rows, RowId row);
  // The findings of a text typed over the row's translation.
  Findings FindingsWith(const RowReader& rows, RowId row, StoredText translated);

  StoredText Original(const RowReader& rows, RowId row) const;
  StoredText Translated(const RowReader& rows, RowId row) const;

 private:
  struct Entry {
    std::uint64_t hash = 0;  // 0: never checked
    std::uint8_t bits = 0;
  };
  // Checks the row again when its texts changed since `entry` was made, unless
  // `before` (the row's entry before that) holds them: the two are swapped then.
  void Update(const RowReader& rows, RowId row, Entry& entry, Entry& before, TranslationChecker& checker,
              Findings& scratch) const;
  void Grow(std::size_t slots);

  CheckedFields fields_;
  std::shared_ptr<RowSources> sources_;
  std::vector<Entry> entries_;
  // Each row's entry before its present one: a translator going back to the
  // language (or the text) before finds its rows checked already.
  std::vector<Entry> before_;
  TranslationChecker checker_;
  Findings scratch_;
  bool otherScript_ = false;
};

}  // namespace editor::checks
