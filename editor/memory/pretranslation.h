// Repetitions filled from the memory: for each untranslated original, the
// translation of the same original (the one met most often), else that of a near
// repeat adapted to it, else, when asked for, that of the most alike original at
// or above a percentage, which a translator must review.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/memory/translation_memory.h"

namespace editor::memory {

struct PretranslateOptions {
  std::optional<int> fuzzyPercent;  // take fuzzy matches at or above it (1..99)
  unsigned threads = 0;             // 0: one per core
};

struct Fill {
  std::size_t index;  // into the originals given
  MatchKind kind;
  int percent;
  std::string translation;      // ready for the string: adapted for a near repeat
  std::string matchedOriginal;  // the memory's original it came from
  Origin origin;                // where the memory had it first
};

// The fills for `originals` (stored form), in their order; originals without a
// match are left out. The memory is searched on several threads.
std::vector<Fill> Pretranslate(const TranslationMemory& memory, std::span<const std::string> originals,
                               const PretranslateOptions& options);

}  // namespace editor::memory
