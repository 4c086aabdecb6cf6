/*
 * Holds pairs of original and translation and ranks them against a new original. Add and AddRow
 * both end in AddCode, which finds or creates the source, then the translation in that source's
 * chain, and links an origin to it. Removal unlinks origins but leaves sources and translations in
 * place, so their indices stay valid. Entries refer to each other by index, with kNone ending a
 * chain. Suggestions finds exact matches through the text slots, adapted ones through the core
 * slots and fuzzy ones through the postings, and Expand turns the ranked sources into results.
 */
#include "editor/memory/translation_memory.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>

#include "editor/memory/adaptation.h"
#include "editor/memory/tokens.h"

namespace editor::memory {
namespace {

constexpr int kFuzzyCeiling = 99;  // only the same original is 100 % alike
// The counts are stored as std::uint8_t, so this may not grow without widening them.
constexpr std::uint32_t kManyTimes = 255;  // how often a posting counts a unit at most
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;  // a block of the memory's own texts
// Must be a power of two: the tables double from here, and a slot is found by masking the hash
// with the size less one.
constexpr std::size_t kFirstSlots = 64;

// std::hash promises equal values within one run of the program alone, so these hashes must not be
// stored beyond it.
std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

// Cuts the text anew at each call, as a source keeps the hash of its core but not the core itself.
std::string CoreOfText(std::string_view text) { return CoreOf(text, Tokenize(text).accelerator); }

// The NUL between the parts keeps file "ab" with id "c" apart from file "a" with id "bc".
std::string NameKey(const Origin& origin) { return origin.file + '\0' + origin.resId; }

// The rank of a match: lower is better.
auto RankKey(MatchKind kind, int percent, std::uint32_t source) {
  // The kind decides first, so the numeric order of MatchKind is part of the ranking. The
  // percentage is negated to put higher ones first, and ties go to the source added earlier.
  return std::make_tuple(static_cast<int>(kind), -percent, source);
}

}  // namespace

// A new original cut into units, with the memory's ids; units the memory never saw
// get ids of their own beyond the memory's.
struct TranslationMemory::QueryUnits {
  TokenizedText text;
  // Runs parallel to text.tokens, so an index into one serves for the other; Expand relies on this
  // to find the spans.
  std::vector<TokenId> ids;
  std::string core;
};

TranslationMemory::~TranslationMemory() = default;
// The texts that sources and translations view lie in heap buffers, which change owner in a move
// but not their address.
TranslationMemory::TranslationMemory(TranslationMemory&&) = default;
TranslationMemory& TranslationMemory::operator=(TranslationMemory&&) = default;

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
      // With 10 ids in the memory, the unknown units "foo bar foo" get 10, 11 and 10: a repeat
      // finds its first entry, so equal units stay equal. The memory itself is not changed.
      const auto fresh = unknown.emplace(token.key, static_cast<TokenId>(tokenIds_.size() + unknown.size()));
      units.ids.push_back(fresh.first->second);
    }
  }
  return units;
}

// The span points into units_, so adding a source may invalidate it.
std::span<const TokenId> TranslationMemory::UnitsOfSource(std::uint32_t source) const {
  return std::span<const TokenId>(units_).subspan(sources_[source].unitBegin, sources_[source].unitCount);
}

// The number is the total to make room for, not the pairs still to come. It suits the case where
// each pair brings its own source, translation and origin.
void TranslationMemory::Reserve(std::size_t pairs) {
  sources_.reserve(pairs);
  translations_.reserve(pairs);
  origins_.reserve(pairs);
}

// Takes over a buffer for the life of the memory. Texts added later as views into the returned
// bytes are not copied, because Held() recognizes them.
std::string_view TranslationMemory::Keep(LargeBytes bytes) {
  kept_.push_back(std::move(bytes));  // a vector's move keeps its bytes where they are
  return {kept_.back().data(), kept_.back().size()};
}

std::string_view TranslationMemory::Held(std::string_view text) {
  // Newest buffer first, since texts being added tend to be found in the one kept last.
  for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
    const char* begin = kept->data();
    if (text.data() >= begin && text.data() + text.size() <= begin + kept->size()) return text;
  }
  // A block is not enlarged once views point into it; a new one is begun instead. A text of 70000
  // bytes exceeds the usual 65536 and gets a block of exactly its size.
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < text.size()) {
    const std::size_t size = std::max(kBlockBytes, text.size());
    blocks_.push_back(Block{std::make_unique<char[]>(size), size, 0});
  }
  Block& block = blocks_.back();
  char* at = block.bytes.get() + block.used;
  std::copy(text.begin(), text.end(), at);
  block.used += text.size();
  return {at, text.size()};
}

// Linear probing over a table kept at least half empty, so the search meets either the text or a
// free slot. Sources are not removed, so a free slot proves the text absent.
std::uint32_t TranslationMemory::SourceOf(std::string_view original) const {
  if (sourceSlots_.empty()) return kNone;
  const std::size_t mask = sourceSlots_.size() - 1;
  for (std::size_t slot = HashOf(original) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t source = sourceSlots_[slot];
    if (source == kNone || sources_[source].text == original) return source;
  }
}

// The caller must have found no source with this text, or it would be held twice. The new index
// enters the slots, the postings and the core chain before the source itself is appended at the
// end.
std::uint32_t TranslationMemory::AddSource(std::string_view original) {
  const auto source = static_cast<std::uint32_t>(sources_.size());
  // Grows before the table would be more than half full: the 33rd source needs 2 * 33 = 66 slots,
  // so 64 become 128.
  if (2 * (sources_.size() + 1) > sourceSlots_.size()) {
    LargeVector<std::uint32_t> slots(std::max<std::size_t>(kFirstSlots, 2 * sourceSlots_.size()), kNone);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t held = 0; held < sources_.size(); ++held) {
      std::size_t slot = HashOf(sources_[held].text) & mask;
      while (slots[slot] != kNone) slot = (slot + 1) & mask;
      slots[slot] = held;
    }
    sourceSlots_ = std::move(slots);
  }
  const TokenizedText text = Tokenize(original);
  const std::uint64_t coreHash = HashOf(CoreOf(original, text.accelerator));
  // unitBegin is the size of units_ before the loop below appends this source's ids, which then
  // lie there in one run.
  Source added{Held(original), coreHash, static_cast<std::uint32_t>(units_.size()),
               static_cast<std::uint32_t>(text.tokens.size()), kNone, kNone};
  {
    const std::size_t mask = sourceSlots_.size() - 1;
    std::size_t slot = HashOf(original) & mask;
    while (sourceSlots_[slot] != kNone) slot = (slot + 1) & mask;
    sourceSlots_[slot] = source;
  }
  // How often each unit occurs, for the postings.
  std::vector<std::pair<TokenId, std::uint32_t>> counts;
  for (const Token& token : text.tokens) {
    const auto [known, idIsNew] = tokenIds_.try_emplace(token.key, static_cast<TokenId>(tokenIds_.size()));
    // Ids are handed out in sequence and index postings_, so a new id must bring exactly one new
    // entry.
    if (idIsNew) postings_.emplace_back();
    const TokenId id = known->second;
    units_.push_back(id);
    auto counted = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == id; });
    if (counted == counts.end()) counts.emplace_back(id, 1);
    else ++counted->second;
  }
  // Repeats were merged above, so a source stands once in a unit's posting. A unit found 300 times
  // is recorded as 255.
  for (const auto& [id, count] : counts) {
    postings_[id].sources.push_back(source);
    postings_[id].counts.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(count, kManyTimes)));
  }
  // The core's chain: its head in coreSlots_, the others through nextOfCore.
  if (2 * (coreCount_ + 1) > coreSlots_.size()) {
    LargeVector<std::uint32_t> slots(std::max<std::size_t>(kFirstSlots, 2 * coreSlots_.size()), kNone);
    const std::size_t mask = slots.size() - 1;
    // Moving the heads is enough; the rest of a chain hangs on nextOfCore, which does not depend
    // on the table's size.
    for (std::uint32_t head : coreSlots_) {
      if (head == kNone) continue;
      std::size_t slot = sources_[head].coreHash & mask;
      while (slots[slot] != kNone) slot = (slot + 1) & mask;
      slots[slot] = head;
    }
    coreSlots_ = std::move(slots);
  }
  // Chains go by the hash of the core, not by the core, so different cores may share one. The new
  // source becomes the head and the former head, or kNone, follows it.
  const std::size_t mask = coreSlots_.size() - 1;
  std::size_t slot = coreHash & mask;
  while (coreSlots_[slot] != kNone && sources_[coreSlots_[slot]].coreHash != coreHash) slot = (slot + 1) & mask;
  if (coreSlots_[slot] == kNone) ++coreCount_;
  added.nextOfCore = coreSlots_[slot];
  coreSlots_[slot] = source;
  sources_.push_back(added);
  return source;
}

// Returns the index of the translation, new or found. The code is either an index into names_ or a
// row number with kRowBit set.
std::uint32_t TranslationMemory::AddCode(std::string_view original, std::string_view translation, std::uint32_t code) {
  std::uint32_t source = SourceOf(original);
  if (source == kNone) source = AddSource(original);
  // Walking by the address of the link lets one assignment append a translation, whether the chain
  // is empty or not. New ones go to the end, which keeps the order they were added in.
  std::uint32_t* link = &sources_[source].firstTranslation;
  for (; *link != kNone; link = &translations_[*link].nextOfSource) {
    Translation& held = translations_[*link];
    if (held.text != translation) continue;
    // A name already there is not added twice; a row is added once by its caller.
    if (!(code & kRowBit)) {
      for (std::uint32_t node = held.firstOrigin; node != kNone; node = origins_[node].next) {
        if (origins_[node].code == code) return *link;
      }
    }
    break;
  }
  // `link` may lie in translations_, which a new translation moves.
  std::uint32_t index = *link;
  if (index == kNone) {
    index = *link = static_cast<std::uint32_t>(translations_.size());
    translations_.push_back(Translation{Held(translation), source, kNone, kNone, kNone, 0});
  }
  // The reference is taken after the push, which may have moved the translations.
  Translation& held = translations_[index];
  // Nodes released by RemoveFrom are used again before origins_ grows. The next free node must be
  // read before the entry is overwritten.
  std::uint32_t node = freeOrigins_;
  if (node != kNone) {
    freeOrigins_ = origins_[node].next;
    origins_[node] = {code, kNone};
  } else {
    node = static_cast<std::uint32_t>(origins_.size());
    origins_.push_back({code, kNone});
  }
  // Origins are appended, so Expand lists them in the order they were linked.
  if (held.lastOrigin == kNone) held.firstOrigin = node;
  else origins_[held.lastOrigin].next = node;
  held.lastOrigin = node;
  ++held.originCount;
  return index;
}

void TranslationMemory::RemoveCode(std::string_view original, std::string_view translation, std::uint32_t code) {
  const std::uint32_t source = SourceOf(original);
  if (source == kNone) return;
  for (std::uint32_t index = sources_[source].firstTranslation; index != kNone;
       index = translations_[index].nextOfSource) {
    // A text stands once in a source's chain, so the first match is the one. An unknown original
    // or translation changes nothing.
    if (translations_[index].text == translation) return RemoveFrom(index, code);
  }
}

// Unlinks the first origin with this code. The translation stays even without origins: Offered
// passes over it, its pair index remains good, and AddCode finds it again if the text returns.
void TranslationMemory::RemoveFrom(std::uint32_t translation, std::uint32_t code) {
  Translation& held = translations_[translation];
  for (std::uint32_t node = held.firstOrigin, before = kNone; node != kNone; before = node, node = origins_[node].next) {
    if (origins_[node].code != code) continue;
    (before == kNone ? held.firstOrigin : origins_[before].next) = origins_[node].next;
    // When the last origin goes, this becomes kNone, which AddCode reads as an empty list.
    if (held.lastOrigin == node) held.lastOrigin = before;
    --held.originCount;
    // From here next links the free list, so the origin before it had to be joined to the
    // following one first.
    origins_[node].next = freeOrigins_;
    freeOrigins_ = node;
    return;
  }
}

// Gives codes of names, not of rows; a name that was not added has none.
std::optional<std::uint32_t> TranslationMemory::CodeOf(const Origin& origin) const {
  const auto found = nameIndex_.find(NameKey(origin));
  if (found == nameIndex_.end()) return std::nullopt;
  return found->second;
}

Origin TranslationMemory::OriginOf(std::uint32_t code) const {
  if (!(code & kRowBit)) return names_[code];
  // Without a row namer a row yields an empty Origin.
  return rowNamer_ ? rowNamer_(code & ~kRowBit) : Origin{};
}

void TranslationMemory::Add(std::string_view original, std::string_view translation, Origin origin) {
  if (original.empty() || translation.empty()) return;
  // The code is the name's index in names_, so index and list grow together. The key is built
  // before the origin is moved from.
  const auto [found, isNew] = nameIndex_.try_emplace(NameKey(origin), static_cast<std::uint32_t>(names_.size()));
  if (isNew) names_.push_back(std::move(origin));
  AddCode(original, translation, found->second);
}

// The name itself stays registered, so adding it again yields the same code.
void TranslationMemory::Remove(std::string_view original, std::string_view translation, const Origin& origin) {
  if (const std::optional<std::uint32_t> code = CodeOf(origin)) RemoveCode(original, translation, *code);
}

// The returned index is what RemoveRow and PairTexts take; a pair with an empty side is not stored
// and gives kNoPair.
std::uint32_t TranslationMemory::AddRow(std::string_view original, std::string_view translation, std::uint32_t row) {
  if (original.empty() || translation.empty()) return kNoPair;
  return AddCode(original, translation, row | kRowBit);
}

void TranslationMemory::RemoveRow(std::uint32_t pair, std::uint32_t row) {
  if (pair < translations_.size()) RemoveFrom(pair, row | kRowBit);
}

TranslationMemory::PairView TranslationMemory::PairTexts(std::uint32_t pair) const {
  if (pair >= translations_.size()) return {};
  return {sources_[translations_[pair].source].text, translations_[pair].text};
}

std::vector<std::uint32_t> TranslationMemory::Offered(std::uint32_t source, const SuggestionQuery& query) const {
  std::optional<std::uint32_t> skip;
  // A row to skip takes precedence over a name. A name the memory does not know skips nothing.
  if (query.skipRow) skip = *query.skipRow | kRowBit;
  else if (query.skip) skip = CodeOf(*query.skip);
  std::vector<std::uint32_t> offered;
  for (std::uint32_t index = sources_[source].firstTranslation; index != kNone;
       index = translations_[index].nextOfSource) {
    const Translation& held = translations_[index];
    // A translation drops out if the skipped origin is its sole one; with a second origin beside
    // it, it is still offered.
    if (held.originCount == 0 || (skip && held.originCount == 1 && origins_[held.firstOrigin].code == *skip)) {
      continue;
    }
    offered.push_back(index);
  }
  // Translations with more origins come first, and the stable sort leaves equal ones in the order
  // they were added.
  std::stable_sort(offered.begin(), offered.end(), [&](std::uint32_t a, std::uint32_t b) {
    return translations_[a].originCount > translations_[b].originCount;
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
  // Keeps three things in step: ranked in rank order, offeredCount parallel to it, and filled as
  // the sum of offeredCount. While filled reaches the limit, which is at least 1 here, ranked is
  // not empty and back() is valid.
  const auto consider = [&](std::uint32_t source, MatchKind kind, int percent) {
    const auto key = RankKey(kind, percent, source);
    if (filled >= query.limit) {
      const Ranked& worst = ranked.back();
      if (key > RankKey(worst.kind, worst.percent, worst.source)) return;
    }
    const std::size_t offered = Offered(source, query).size();
    if (offered == 0) return;
    auto at = std::find_if(ranked.begin(), ranked.end(),
                           [&](const Ranked& r) { return key < RankKey(r.kind, r.percent, r.source); });
    // Taken before the insertion, which invalidates the iterator.
    const std::size_t place = static_cast<std::size_t>(at - ranked.begin());
    ranked.insert(at, Ranked{source, kind, percent});
    offeredCount.insert(offeredCount.begin() + static_cast<std::ptrdiff_t>(place), offered);
    filled += offered;
    // Drop the originals that the better ones make superfluous.
    while (ranked.size() > 1 && filled - offeredCount.back() >= query.limit) {
      // With a limit of 3 and counts 1, 2, 2, filled is 5. Dropping the last leaves 3, still
      // enough; dropping another would leave 1, so the loop stops.
      filled -= offeredCount.back();
      ranked.pop_back();
      offeredCount.pop_back();
    }
  };

  std::vector<std::uint32_t> taken;  // exact and adapted originals
  if (const std::uint32_t exact = SourceOf(query.original); exact != kNone) {
    consider(exact, MatchKind::Exact, 100);
    taken.push_back(exact);
  }
  // An empty table would turn the mask below into the largest number and the lookup would read
  // past its end.
  if (!coreSlots_.empty()) {
    const std::uint64_t coreHash = HashOf(units.core);
    const std::size_t mask = coreSlots_.size() - 1;
    std::size_t slot = coreHash & mask;
    while (coreSlots_[slot] != kNone && sources_[coreSlots_[slot]].coreHash != coreHash) slot = (slot + 1) & mask;
    for (std::uint32_t source = coreSlots_[slot]; source != kNone; source = sources_[source].nextOfCore) {
      // The exact original has the same core and so stands in this chain too.
      if (std::find(taken.begin(), taken.end(), source) != taken.end()) continue;
      if (CoreOfText(sources_[source].text) != units.core) continue;  // another core of the same hash
      consider(source, MatchKind::Adapted, kFuzzyCeiling);
      taken.push_back(source);
    }
  }

  // Fuzzy matches stop at 99, so a higher minimum leaves none to look for. Exact and adapted ones
  // are not held to minPercent.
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
    // Ids beyond the memory's belong to units it has not seen, which have no postings.
    if (id >= postings_.size()) continue;
    const Postings& postings = postings_[id];
    for (std::size_t k = 0; k < postings.sources.size(); ++k) {
      const std::uint32_t source = postings.sources[k];
      // What is added below is at least 1, so a source is listed once, at its first shared unit.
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
    // For 4 units in the query, 5 in the source and 3 shared, the bound is 300 / 5 = 60. The
    // longer side is not zero, as a touched source has a unit.
    const int bound = std::min(kFuzzyCeiling, static_cast<int>(100 * shared[source] / longer));
    if (bound >= floorPercent) byBound[bound].push_back(source);
  }
  for (int bound = kFuzzyCeiling; bound >= floorPercent; --bound) {
    if (filled >= query.limit) {
      const Ranked& worst = ranked.back();
      // An equal bound does not end the search, because a source of the same percentage but lower
      // index still ranks ahead. With the worst at 75, bucket 75 is read and 74 is not.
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

// Scores the sources one by one without postings or early stop. The ranks and the floor follow
// Suggestions, so a change to either belongs in both.
std::vector<Suggestion> TranslationMemory::FullScanSuggestions(const SuggestionQuery& query) const {
  const QueryUnits units = UnitsOf(query.original);
  std::vector<Ranked> ranked;
  const int floorPercent = std::max(query.minPercent, 1);
  for (std::uint32_t source = 0; source < sources_.size(); ++source) {
    if (sources_[source].text == query.original) {
      ranked.push_back({source, MatchKind::Exact, 100});
    } else if (CoreOfText(sources_[source].text) == units.core) {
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
    const std::vector<std::uint32_t> offered = Offered(match.source, query);
    // FullScanSuggestions ranks sources without asking what they offer, so those with nothing to
    // offer are passed over here.
    if (offered.empty()) continue;
    // The spans of the units that differ, on both sides.
    const TokenizedText sourceText = Tokenize(source.text);
    // The query is side A and the source side B; the indices count units on their own side.
    const DifferingUnits differing = DifferingUnitsOf(units.ids, UnitsOfSource(match.source));
    std::vector<Span> inOriginal, inQuery;
    for (std::uint32_t unit : differing.inB) inOriginal.push_back({sourceText.tokens[unit].begin, sourceText.tokens[unit].end});
    for (std::uint32_t unit : differing.inA) inQuery.push_back({units.text.tokens[unit].begin, units.text.tokens[unit].end});
    for (std::uint32_t index : offered) {
      if (suggestions.size() >= query.limit) break;
      const Translation& translation = translations_[index];
      std::vector<Origin> origins;
      for (std::uint32_t node = translation.firstOrigin; node != kNone; node = origins_[node].next) {
        origins.push_back(OriginOf(origins_[node].code));
      }
      // An adapted match carries the translation fitted to the query and, beside it, the stored
      // one; for other kinds both are the stored text. The strings are copies and do not depend on
      // the memory.
      Suggestion suggestion{match.kind,
                            match.percent,
                            std::string(source.text),
                            match.kind == MatchKind::Adapted ? Adapt(query.original, source.text, translation.text)
                                                             : std::string(translation.text),
                            std::string(translation.text),
                            inOriginal,
                            inQuery,
                            std::move(origins)};
      suggestions.push_back(std::move(suggestion));
    }
  }
  return suggestions;
}

}  // namespace editor::memory
