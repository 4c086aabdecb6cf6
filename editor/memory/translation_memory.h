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
//
// Each distinct original and each distinct translation of it is held once, in
// blocks of bytes of the memory's own (or handed over by Keep), and an origin
// that is a row of the caller's table is held as the row's number alone, named
// only when a suggestion shows it (SetRowNamer): a memory of a million rows costs
// about a third of a kilobyte a distinct pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/memory/large_allocator.h"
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
  // The same for a row added by AddRow.
  std::optional<std::uint32_t> skipRow = std::nullopt;
};

class TranslationMemory {
 public:
  // Names a row added by AddRow (its file and identifier) for the suggestions.
  using RowNamer = std::function<Origin(std::uint32_t row)>;

  TranslationMemory() = default;
  ~TranslationMemory();
  TranslationMemory(const TranslationMemory&) = delete;
  TranslationMemory& operator=(const TranslationMemory&) = delete;
  TranslationMemory(TranslationMemory&&);
  TranslationMemory& operator=(TranslationMemory&&);

  // Adds a pair; a pair already held gains the origin. Empty originals and empty
  // translations carry nothing and are left out.
  void Add(std::string_view original, std::string_view translation, Origin origin);
  // Takes `origin` off the pair, as when the string it came from is translated
  // anew; a pair left without origins is offered no more.
  void Remove(std::string_view original, std::string_view translation, const Origin& origin);

  // The same with a row of the caller's table as the origin (row < 2^31), which the
  // caller adds once and removes before adding it again. AddRow gives the pair's
  // number (kNoPair for none), which RemoveRow and PairTexts take.
  static constexpr std::uint32_t kNoPair = UINT32_MAX;
  std::uint32_t AddRow(std::string_view original, std::string_view translation, std::uint32_t row);
  void RemoveRow(std::uint32_t pair, std::uint32_t row);
  struct PairView {
    std::string_view original, translation;
  };
  PairView PairTexts(std::uint32_t pair) const;
  void SetRowNamer(RowNamer namer) { rowNamer_ = std::move(namer); }
  // Keeps `bytes` as long as the memory lives and gives where they lie: texts lying
  // in them are held without a copy.
  std::string_view Keep(LargeBytes bytes);

  // Room for `pairs` pairs, added without growing the memory's lists on the way.
  void Reserve(std::size_t pairs);

  std::size_t OriginalCount() const { return sources_.size(); }
  std::size_t PairCount() const { return translations_.size(); }

  std::vector<Suggestion> Suggestions(const SuggestionQuery& query) const;
  std::vector<Suggestion> Suggestions(std::string_view original, std::size_t limit = 5) const {
    return Suggestions(SuggestionQuery{original, limit});
  }
  // The same found by comparing with every original: the oracle of exactness.
  std::vector<Suggestion> FullScanSuggestions(const SuggestionQuery& query) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Source {
    std::string_view text;
    std::uint64_t coreHash;
    std::uint32_t unitBegin;
    std::uint32_t unitCount;
    std::uint32_t firstTranslation;  // into translations_, then nextOfSource, in the order added
    std::uint32_t nextOfCore;        // the next original with the same core's hash
  };
  struct Translation {
    std::string_view text;
    std::uint32_t source;
    std::uint32_t nextOfSource;
    std::uint32_t firstOrigin;  // into origins_, then next, first first
    std::uint32_t lastOrigin;
    std::uint32_t originCount;
  };
  // A row (kRowBit set) or an index into names_.
  struct OriginNode {
    std::uint32_t code;
    std::uint32_t next;
  };
  static constexpr std::uint32_t kRowBit = 0x80000000u;
  struct Ranked {
    std::uint32_t source;
    MatchKind kind;
    int percent;
  };
  struct QueryUnits;

  std::string_view Held(std::string_view text);
  std::uint32_t SourceOf(std::string_view original) const;
  std::uint32_t AddSource(std::string_view original);
  std::uint32_t AddCode(std::string_view original, std::string_view translation, std::uint32_t code);
  void RemoveCode(std::string_view original, std::string_view translation, std::uint32_t code);
  void RemoveFrom(std::uint32_t translation, std::uint32_t code);
  std::optional<std::uint32_t> CodeOf(const Origin& origin) const;
  Origin OriginOf(std::uint32_t code) const;
  QueryUnits UnitsOf(std::string_view original) const;
  std::span<const TokenId> UnitsOfSource(std::uint32_t source) const;
  // The translations of `source` to offer, best first.
  std::vector<std::uint32_t> Offered(std::uint32_t source, const SuggestionQuery& query) const;
  std::vector<Suggestion> Expand(const std::vector<Ranked>& ranked, const SuggestionQuery& query,
                                 const QueryUnits& units) const;

  LargeVector<Source> sources_;
  LargeVector<Translation> translations_;
  LargeVector<OriginNode> origins_;
  std::uint32_t freeOrigins_ = kNone;  // nodes given up, linked by next
  // Open addressing: sources by their text's hash, heads of core chains by the core's.
  LargeVector<std::uint32_t> sourceSlots_;
  LargeVector<std::uint32_t> coreSlots_;
  std::size_t coreCount_ = 0;
  std::unordered_map<std::string, TokenId> tokenIds_;
  LargeVector<TokenId> units_;
  // Per unit, the originals holding it and how often (255 for 255 times or more).
  struct Postings {
    LargeVector<std::uint32_t> sources;
    LargeVector<std::uint8_t> counts;
  };
  std::vector<Postings> postings_;
  // Origins that are no row, each once.
  std::vector<Origin> names_;
  std::unordered_map<std::string, std::uint32_t> nameIndex_;
  RowNamer rowNamer_;
  // The bytes the texts lie in: blocks of the memory's own and kept ones.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, used = 0;
  };
  std::vector<Block> blocks_;
  std::vector<LargeBytes> kept_;
};

}  // namespace editor::memory
