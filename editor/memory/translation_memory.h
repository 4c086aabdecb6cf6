// The translation memory: pairs of an original and its translation, each
// remembering where it came from, and the best matches for a new original.
//
// A match is, in this order of rank:
//   exact    the same original                       100 %
//   adapted  a near repeat (adaptation.h), its translation adapted to the new
//            original                                 99 %
//   fuzzy    an original alike at least `minPercent` (similarity.h), at most 99 %
// ties broken by the order in which originals were first added. An original with
// several translations gives one match per translation, the one most often met
// first. A search is exact: it gives what comparing the new original with every
// original of the memory gives (FullScanSuggestions), only faster: originals are
// found through the units they share with it, the most promising first, and the
// search stops once no original left can rank among the best.
//
// Texts are UTF-8 in the form the resource files store ("&amp;File"). Not safe to
// Add while another thread searches; searches may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/memory/similarity.h"

namespace editor::memory {

// Where a pair came from: a resource file and identifier of the language folders
// ("vltrcClass", "clsBand"), or a TMX file (its name, `resId` empty).
struct Origin {
  std::string file;
  std::string resId;
  bool operator==(const Origin&) const = default;
};

enum class MatchKind { Exact, Adapted, Fuzzy };

// Bytes [begin, end) of a text.
struct Span {
  std::uint32_t begin;
  std::uint32_t end;
  bool operator==(const Span&) const = default;
};

struct Suggestion {
  MatchKind kind;
  int percent;
  std::string original;     // the memory's original
  std::string translation;  // ready for the new original: adapted for an adapted match
  std::string memoryTranslation;  // as the memory holds it
  // The units that differ, for highlighting: in `original`, those the new original
  // does not have as they stand; in the new original, those `original` lacks.
  std::vector<Span> differingInOriginal;
  std::vector<Span> differingInQuery;
  std::vector<Origin> origins;  // every place this translation of `original` came from, first first

  bool Adapted() const { return kind == MatchKind::Adapted; }
};

struct SuggestionQuery {
  std::string_view original;
  std::size_t limit = 5;
  int minPercent = 50;
  // A place whose own pair is no suggestion for it (the current row of the window);
  // a translation met elsewhere too is still offered.
  const Origin* skip = nullptr;
};

class TranslationMemory {
 public:
  TranslationMemory() = default;
  TranslationMemory(const TranslationMemory&) = delete;
  TranslationMemory& operator=(const TranslationMemory&) = delete;
  TranslationMemory(TranslationMemory&&) = default;
  TranslationMemory& operator=(TranslationMemory&&) = default;

  // Adds a pair; a pair already held gains the origin. Empty originals and empty
  // translations carry nothing and are left out.
  void Add(std::string_view original, std::string_view translation, Origin origin);
  // Takes `origin` off the pair, as when the string it came from is translated
  // anew; a pair left without origins is offered no more.
  void Remove(std::string_view original, std::string_view translation, const Origin& origin);

  std::size_t OriginalCount() const { return sources_.size(); }
  std::size_t PairCount() const { return translations_.size(); }

  std::vector<Suggestion> Suggestions(const SuggestionQuery& query) const;
  std::vector<Suggestion> Suggestions(std::string_view original, std::size_t limit = 5) const {
    return Suggestions(SuggestionQuery{original, limit});
  }
  // The same found by comparing with every original: the oracle of exactness.
  std::vector<Suggestion> FullScanSuggestions(const SuggestionQuery& query) const;

 private:
  struct Source {
    std::string text;
    std::string core;
    std::uint32_t unitBegin;
    std::uint32_t unitCount;
    std::vector<std::uint32_t> translations;  // into translations_, in the order added
  };
  struct Translation {
    std::string text;
    std::vector<Origin> origins;
  };
  struct Ranked {
    std::uint32_t source;
    MatchKind kind;
    int percent;
  };
  struct QueryUnits;

  QueryUnits UnitsOf(std::string_view original) const;
  std::span<const TokenId> UnitsOfSource(std::uint32_t source) const;
  // The translations of `source` to offer, best first.
  std::vector<std::uint32_t> Offered(std::uint32_t source, const Origin* skip) const;
  std::vector<Suggestion> Expand(const std::vector<Ranked>& ranked, const SuggestionQuery& query,
                                 const QueryUnits& units) const;

  std::vector<Source> sources_;
  std::vector<Translation> translations_;
  std::unordered_map<std::string, std::uint32_t> sourceOfText_;
  std::unordered_map<std::string, std::vector<std::uint32_t>> sourcesOfCore_;
  std::unordered_map<std::string, TokenId> tokenIds_;
  std::vector<TokenId> units_;
  // Per unit, the originals holding it and how often (255 for 255 times or more).
  struct Postings {
    std::vector<std::uint32_t> sources;
    std::vector<std::uint8_t> counts;
  };
  std::vector<Postings> postings_;
};

}  // namespace editor::memory
