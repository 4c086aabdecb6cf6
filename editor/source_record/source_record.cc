#include "editor/source_record/source_record.h"

#include <algorithm>

#include "editor/table/row_order.h"

namespace editor::sources {
namespace {

int CompareKeys(std::string_view fileA, std::string_view idA, std::string_view fileB, std::string_view idB) {
  if (const int byFile = CompareOrderText(fileA, fileB)) return byFile;
  return CompareOrderText(idA, idB);
}

}  // namespace

bool KeyLess(const RecordedSource& a, const RecordedSource& b) { return CompareKeys(a.file, a.id, b.file, b.id) < 0; }

std::vector<RecordedSource>::iterator SourceRecord::LowerBound(std::string_view file, std::string_view id) {
  return std::lower_bound(entries_.begin(), entries_.end(), RecordedSource{file, id, {}}, KeyLess);
}

std::optional<std::string_view> SourceRecord::Find(std::string_view file, std::string_view id) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), RecordedSource{file, id, {}}, KeyLess);
  if (at == entries_.end() || at->file != file || at->id != id) return std::nullopt;
  return at->source;
}

std::string_view SourceRecord::Keep(std::string_view text) {
  if (text.empty()) return {};
  return kept_.emplace_back(text);
}

void SourceRecord::Set(std::string_view file, std::string_view id, std::string_view source) {
  const auto at = LowerBound(file, id);
  if (at != entries_.end() && at->file == file && at->id == id) {
    if (at->source != source) at->source = Keep(source);
    return;
  }
  const RecordedSource entry{Keep(file), Keep(id), Keep(source)};
  entries_.insert(LowerBound(file, id), entry);
}

void SourceRecord::SetMany(std::span<const RecordedSource> sources) {
  if (sources.empty()) return;
  std::vector<RecordedSource> added;
  added.reserve(sources.size());
  for (const RecordedSource& source : sources) added.push_back({Keep(source.file), Keep(source.id), Keep(source.source)});
  // Later entries of a key win: a stable sort keeps them last among their equals.
  std::stable_sort(added.begin(), added.end(), KeyLess);
  std::vector<RecordedSource> merged;
  merged.reserve(entries_.size() + added.size());
  auto old = entries_.begin();
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (i + 1 < added.size() && added[i].file == added[i + 1].file && added[i].id == added[i + 1].id) continue;
    while (old != entries_.end() && KeyLess(*old, added[i])) merged.push_back(*old++);
    if (old != entries_.end() && old->file == added[i].file && old->id == added[i].id) ++old;
    merged.push_back(added[i]);
  }
  merged.insert(merged.end(), old, entries_.end());
  entries_ = std::move(merged);
}

bool SourceRecord::Erase(std::string_view file, std::string_view id) {
  const auto at = LowerBound(file, id);
  if (at == entries_.end() || at->file != file || at->id != id) return false;
  entries_.erase(at);
  return true;
}

void SourceRecord::Clear() {
  entries_.clear();
  kept_.clear();
  loaded_.reset();
}

void SourceRecord::AdoptLoaded(std::unique_ptr<std::string> bytes, std::vector<RecordedSource> entries) {
  // Texts kept while the file was read stay: entries may point to them.
  loaded_ = std::move(bytes);
  entries_ = std::move(entries);
}

}  // namespace editor::sources
