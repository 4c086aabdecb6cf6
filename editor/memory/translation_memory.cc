#include "editor/memory/translation_memory.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "editor/memory/adaptation.h"
#include "editor/memory/tokens.h"

namespace editor::memory {
namespace {

constexpr int kFuzzyCeiling = 99;  // only the same original is 100 % alike
constexpr std::uint32_t kManyTimes = 255;  // how often a posting counts a unit at most

// The rank of a match: lower is better.
auto RankKey(MatchKind kind, int percent, std::uint32_t source) {
  return std::make_tuple(static_cast<int>(kind), -percent, source);
}

}  // namespace

// A new original cut into units, with the memory's ids; units the memory never saw
// get ids of their own beyond the memory's.
struct TranslationMemory::QueryUnits {
  TokenizedText text;
  std::vector<TokenId> ids;
  std::string core;
};

TranslationMemory::QueryUnits TranslationMemory::UnitsOf(std::string_view original) const {
  QueryUnits units;
  units.text = Tokenize(original);
  units.core = CoreOf(original, units.text.accelerator);
  std::unordered_map<std::string_view, TokenId> unknown;
  for (const Token& token : units.text.tokens) {
    const auto known = tokenIds_.find(token.key);
    if (known != tokenIds_.end()) {
      units.ids.push_back(known->second);
    } else {
      const auto fresh = unknown.emplace(token.key, static_cast<TokenId>(tokenIds_.size() + unknown.size()));
      units.ids.push_back(fresh.first->second);
    }
  }
  return units;
}

std::span<const TokenId> TranslationMemory::UnitsOfSource(std::uint32_t source) const {
  return std::span<const TokenId>(units_).subspan(sources_[source].unitBegin, sources_[source].unitCount);
}

void TranslationMemory::Add(std::string_view original, std::string_view translation, Origin origin) {
  if (original.empty() || translation.empty()) return;
  auto [found, isNew] = sourceOfText_.try_emplace(std::string(original), static_cast<std::uint32_t>(sources_.size()));
  const std::uint32_t source = found->second;
  if (isNew) {
    const TokenizedText text = Tokenize(original);
    Source added{std::string(original), CoreOf(original, text.accelerator), static_cast<std::uint32_t>(units_.size()),
                 static_cast<std::uint32_t>(text.tokens.size()), {}};
    // How often each unit occurs, for the postings.
    std::vector<std::pair<TokenId, std::uint32_t>> counts;
    for (const Token& token : text.tokens) {
      const auto [known, idIsNew] = tokenIds_.try_emplace(token.key, static_cast<TokenId>(tokenIds_.size()));
      if (idIsNew) postings_.emplace_back();
      const TokenId id = known->second;
      units_.push_back(id);
      auto counted = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == id; });
      if (counted == counts.end()) counts.emplace_back(id, 1);
      else ++counted->second;
    }
    for (const auto& [id, count] : counts) {
      postings_[id].sources.push_back(source);
      postings_[id].counts.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(count, kManyTimes)));
    }
    sourcesOfCore_[added.core].push_back(source);
    sources_.push_back(std::move(added));
  }
  for (std::uint32_t index : sources_[source].translations) {
    Translation& held = translations_[index];
    if (held.text != translation) continue;
    if (std::find(held.origins.begin(), held.origins.end(), origin) == held.origins.end()) {
      held.origins.push_back(std::move(origin));
    }
    return;
  }
  sources_[source].translations.push_back(static_cast<std::uint32_t>(translations_.size()));
  translations_.push_back(Translation{std::string(translation), {std::move(origin)}});
}

void TranslationMemory::Remove(std::string_view original, std::string_view translation, const Origin& origin) {
  const auto found = sourceOfText_.find(std::string(original));
  if (found == sourceOfText_.end()) return;
  for (std::uint32_t index : sources_[found->second].translations) {
    std::vector<Origin>& origins = translations_[index].origins;
    if (translations_[index].text == translation) std::erase(origins, origin);
  }
}

std::vector<std::uint32_t> TranslationMemory::Offered(std::uint32_t source, const Origin* skip) const {
  std::vector<std::uint32_t> offered;
  for (std::uint32_t index : sources_[source].translations) {
    const std::vector<Origin>& origins = translations_[index].origins;
    if (origins.empty() || (skip && origins.size() == 1 && origins.front() == *skip)) continue;
    offered.push_back(index);
  }
  std::stable_sort(offered.begin(), offered.end(), [&](std::uint32_t a, std::uint32_t b) {
    return translations_[a].origins.size() > translations_[b].origins.size();
  });
  return offered;
}

std::vector<Suggestion> TranslationMemory::Suggestions(const SuggestionQuery& query) const {
  const QueryUnits units = UnitsOf(query.original);
  if (query.limit == 0) return {};

  // The best originals so far, in rank order, no more than their translations fill.
  std::vector<Ranked> ranked;
  std::size_t filled = 0;
  std::vector<std::size_t> offeredCount;
  const auto consider = [&](std::uint32_t source, MatchKind kind, int percent) {
    const auto key = RankKey(kind, percent, source);
    if (filled >= query.limit) {
      const Ranked& worst = ranked.back();
      if (key > RankKey(worst.kind, worst.percent, worst.source)) return;
    }
    const std::size_t offered = Offered(source, query.skip).size();
    if (offered == 0) return;
    auto at = std::find_if(ranked.begin(), ranked.end(),
                           [&](const Ranked& r) { return key < RankKey(r.kind, r.percent, r.source); });
    const std::size_t place = static_cast<std::size_t>(at - ranked.begin());
    ranked.insert(at, Ranked{source, kind, percent});
    offeredCount.insert(offeredCount.begin() + static_cast<std::ptrdiff_t>(place), offered);
    filled += offered;
    // Drop the originals that the better ones make superfluous.
    while (ranked.size() > 1 && filled - offeredCount.back() >= query.limit) {
      filled -= offeredCount.back();
      ranked.pop_back();
      offeredCount.pop_back();
    }
  };

  std::vector<std::uint32_t> taken;  // exact and adapted originals
  if (const auto exact = sourceOfText_.find(std::string(query.original)); exact != sourceOfText_.end()) {
    consider(exact->second, MatchKind::Exact, 100);
    taken.push_back(exact->second);
  }
  if (const auto near = sourcesOfCore_.find(units.core); near != sourcesOfCore_.end()) {
    for (std::uint32_t source : near->second) {
      if (std::find(taken.begin(), taken.end(), source) != taken.end()) continue;
      consider(source, MatchKind::Adapted, kFuzzyCeiling);
      taken.push_back(source);
    }
  }

  if (query.minPercent > kFuzzyCeiling) return Expand(ranked, query, units);
  // The units each original shares with the new one (a multiset intersection): no
  // alignment keeps more units unchanged, so it bounds the percentage from above.
  const std::size_t m = units.ids.size();
  std::vector<std::uint32_t> shared(sources_.size());
  std::vector<std::uint32_t> touched;
  std::vector<std::pair<TokenId, std::uint32_t>> queryCounts;
  for (TokenId id : units.ids) {
    auto counted = std::find_if(queryCounts.begin(), queryCounts.end(), [&](const auto& c) { return c.first == id; });
    if (counted == queryCounts.end()) queryCounts.emplace_back(id, 1);
    else ++counted->second;
  }
  for (const auto& [id, count] : queryCounts) {
    if (id >= postings_.size()) continue;
    const Postings& postings = postings_[id];
    for (std::size_t k = 0; k < postings.sources.size(); ++k) {
      const std::uint32_t source = postings.sources[k];
      if (shared[source] == 0) touched.push_back(source);
      // A count that reached kManyTimes stands for as many as the query holds.
      const std::uint32_t times = postings.counts[k];
      shared[source] += times == kManyTimes ? count : std::min(count, times);
    }
  }
  std::array<std::vector<std::uint32_t>, kFuzzyCeiling + 1> byBound;
  const int floorPercent = std::max(query.minPercent, 1);
  for (std::uint32_t source : touched) {
    const std::size_t longer = std::max<std::size_t>(sources_[source].unitCount, m);
    const int bound = std::min(kFuzzyCeiling, static_cast<int>(100 * shared[source] / longer));
    if (bound >= floorPercent) byBound[bound].push_back(source);
  }
  for (int bound = kFuzzyCeiling; bound >= floorPercent; --bound) {
    if (filled >= query.limit) {
      const Ranked& worst = ranked.back();
      if (worst.kind != MatchKind::Fuzzy || bound < worst.percent) break;
    }
    for (std::uint32_t source : byBound[bound]) {
      if (std::find(taken.begin(), taken.end(), source) != taken.end()) continue;
      const std::span<const TokenId> other = UnitsOfSource(source);
      const int percent = std::min(kFuzzyCeiling, PercentOf(UnitDistance(units.ids, other), m, other.size()));
      if (percent >= floorPercent) consider(source, MatchKind::Fuzzy, percent);
    }
  }
  return Expand(ranked, query, units);
}

std::vector<Suggestion> TranslationMemory::FullScanSuggestions(const SuggestionQuery& query) const {
  const QueryUnits units = UnitsOf(query.original);
  std::vector<Ranked> ranked;
  const int floorPercent = std::max(query.minPercent, 1);
  for (std::uint32_t source = 0; source < sources_.size(); ++source) {
    if (sources_[source].text == query.original) {
      ranked.push_back({source, MatchKind::Exact, 100});
    } else if (sources_[source].core == units.core) {
      ranked.push_back({source, MatchKind::Adapted, kFuzzyCeiling});
    } else {
      const std::span<const TokenId> other = UnitsOfSource(source);
      const int percent =
          std::min(kFuzzyCeiling, PercentOf(UnitDistance(units.ids, other), units.ids.size(), other.size()));
      if (percent >= floorPercent) ranked.push_back({source, MatchKind::Fuzzy, percent});
    }
  }
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return RankKey(a.kind, a.percent, a.source) < RankKey(b.kind, b.percent, b.source);
  });
  return Expand(ranked, query, units);
}

std::vector<Suggestion> TranslationMemory::Expand(const std::vector<Ranked>& ranked, const SuggestionQuery& query,
                                                  const QueryUnits& units) const {
  std::vector<Suggestion> suggestions;
  for (const Ranked& match : ranked) {
    if (suggestions.size() >= query.limit) break;
    const Source& source = sources_[match.source];
    const std::vector<std::uint32_t> offered = Offered(match.source, query.skip);
    if (offered.empty()) continue;
    // The spans of the units that differ, on both sides.
    const TokenizedText sourceText = Tokenize(source.text);
    const DifferingUnits differing = DifferingUnitsOf(units.ids, UnitsOfSource(match.source));
    std::vector<Span> inOriginal, inQuery;
    for (std::uint32_t unit : differing.inB) inOriginal.push_back({sourceText.tokens[unit].begin, sourceText.tokens[unit].end});
    for (std::uint32_t unit : differing.inA) inQuery.push_back({units.text.tokens[unit].begin, units.text.tokens[unit].end});
    for (std::uint32_t index : offered) {
      if (suggestions.size() >= query.limit) break;
      const Translation& translation = translations_[index];
      Suggestion suggestion{match.kind, match.percent, source.text,
                            match.kind == MatchKind::Adapted ? Adapt(query.original, source.text, translation.text)
                                                             : translation.text,
                            translation.text, inOriginal, inQuery, translation.origins};
      suggestions.push_back(std::move(suggestion));
    }
  }
  return suggestions;
}

}  // namespace editor::memory
