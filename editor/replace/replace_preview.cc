#include "editor/replace/replace_preview.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>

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
  if (!text::CodePageIsUtf8() && TextToStored(StoredToText(after)) != after) {
    return "the code page " + text::CodePage() + " has not every character of the new text";
  }
  const plain_text::WidthUse use = plain_text::UseOfWidth(after, width);
  if (!use.Fits()) {
    return "the new text takes " + std::to_string(use.bytes) + " bytes of a field of " + std::to_string(width);
  }
  return {};
}

class PreviewBuilder {
 public:
  PreviewBuilder(const TResourceTable& table, const Fields& fields, const TextSearch& search,
                 std::string_view replacement)
      : rows_(table.Rows()), width_(table.FieldWidth(fields.translated)), fields_(fields), search_(search),
        replacement_(replacement) {}

  void Visit(RowId row, bool inView) {
    const FieldValue original = rows_.Get(row, fields_.original);
    if (original) {
      search_.FindAll(plain_text::PlainView(*original, plain_), matches_);
      if (!matches_.empty()) {
        preview_.inOriginal.push_back({row, inView, matches_});
      }
    }
    const FieldValue translated = rows_.Get(row, fields_.translated);
    if (!translated) return;
    const std::size_t count = search_.ReplaceAll(plain_text::PlainView(*translated, plain_), replacement_, replaced_);
    if (count == 0) return;
    std::string after = plain_text::ToStored(
        replaced_, *translated, plain_text::LineBreakFor(original.value_or(std::string_view()), *translated));
    if (after == *translated) return;  // "a" replaced by "a": nothing changes
    Change change{row, inView, static_cast<std::uint32_t>(count), StoredHash(*translated), std::move(after), {}, {}};
    // Only a text with findings can have new ones.
    checker_.Check(original, std::string_view(change.after), findingsAfter_);
    if (!findingsAfter_.empty()) {
      checker_.Check(original, translated, findingsBefore_);
      if (findingsAfter_ != findingsBefore_) change.broken = Broken(findingsBefore_, findingsAfter_);
    }
    change.refusal = Refusal(change.after, width_);
    preview_.changes.push_back(std::move(change));
  }

  Preview Take() { return std::move(preview_); }

 private:
  const RowReader& rows_;
  std::size_t width_;
  Fields fields_;
  const TextSearch& search_;
  std::string_view replacement_;
  Preview preview_;
  plain_text::PlainText plain_;
  std::string replaced_;
  std::vector<Match> matches_;
  checks::TranslationChecker checker_;
  checks::Findings findingsBefore_, findingsAfter_;
};

}  // namespace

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

std::uint64_t StoredHash(std::string_view stored) { return std::hash<std::string_view>()(stored); }

Preview PreviewReplace(const TResourceTable& table, const TextSearch& search, std::string_view replacement,
                       Scope scope) {
  const std::optional<Fields> fields = table.IsOpen() ? FieldsOf(table) : std::nullopt;
  if (!fields) return {};
  // The rows in the order the preview lists them, and where the view's end.
  std::vector<RowId> rows;
  rows.reserve(static_cast<std::size_t>(std::max(table.RowCount(), 0)));
  table.ForEachInView([&](RowId row) { rows.push_back(row); });
  const std::size_t inView = rows.size();
  if (scope == Scope::AllRows) {
    const RowReader& store = table.Rows();
    std::vector<bool> seen(store.SlotCount());
    for (RowId row : rows) seen[row] = true;
    for (RowId row = 0; row < store.SlotCount(); ++row) {
      if (store.IsLive(row) && !seen[row]) rows.push_back(row);
    }
  }
  // Stretches of rows on worker threads, each with a search of its own; their
  // previews joined in order.
  const std::size_t stretches = (rows.size() + kRowsPerStretch - 1) / kRowsPerStretch;
  std::vector<Preview> parts(stretches);
  std::atomic<std::size_t> next{0};
  platform::OnWorkers(platform::PiecesFor(rows.size(), 32768), [&](std::size_t) {
    std::optional<TextSearch> own;
    const TextSearch* using_ = &search;
    for (std::size_t stretch = next++; stretch < stretches; stretch = next++) {
      if (stretch > 0 && !own) {
        own.emplace(search.Options());
        using_ = &*own;
      }
      PreviewBuilder builder(table, *fields, *using_, replacement);
      const std::size_t end = std::min(rows.size(), (stretch + 1) * kRowsPerStretch);
      for (std::size_t i = stretch * kRowsPerStretch; i < end; ++i) builder.Visit(rows[i], i < inView);
      parts[stretch] = builder.Take();
    }
  });
  Preview preview;
  if (stretches == 1) return std::move(parts[0]);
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

}  // namespace editor::replace
