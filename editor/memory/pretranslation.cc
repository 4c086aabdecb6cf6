/*
 * Looks up the best suggestion for each original on several threads, which share one counter and
 * call the memory's Suggestions at the same time. Fills come back in the order of the originals,
 * whichever thread finishes first.
 */
#include "editor/memory/pretranslation.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/parallel_for.h"

namespace editor::memory {

std::vector<Fill> Pretranslate(const TranslationMemory& memory, std::span<const std::string> originals,
                               const PretranslateOptions& options) {
  std::vector<std::optional<Fill>> found(originals.size());
  // A given percentage is held to 1 to 100, so 0 becomes 1; without one, 101 lies above that whole
  // range.
  const int minPercent = options.fuzzyPercent ? std::clamp(*options.fuzzyPercent, 1, 100) : 101;
  std::atomic<std::size_t> next{0};
  constexpr std::size_t kStretch = 256;
  const auto work = [&] {
    // With 600 originals the starts are 0, 256 and 512; 768 ends the loop.
    for (std::size_t start = next.fetch_add(kStretch); start < originals.size(); start = next.fetch_add(kStretch)) {
      for (std::size_t i = start; i < std::min(originals.size(), start + kStretch); ++i) {
        if (originals[i].empty()) continue;
        std::vector<Suggestion> best = memory.Suggestions(SuggestionQuery{originals[i], 1, minPercent});
        if (best.empty()) continue;
        Suggestion& match = best.front();
        // Each index is claimed by one thread, so the slots need no lock.
        found[i] = Fill{i, match.kind, match.percent, std::move(match.translation), std::move(match.original),
                        match.origins.empty() ? Origin{} : match.origins.front()};
      }
    }
  };
  const std::size_t threads = options.threads ? options.threads : platform::Cores();
  platform::OnWorkers(std::min<std::size_t>(threads, originals.size() / kStretch + 1), [&](std::size_t) { work(); });
  std::vector<Fill> fills;
  for (std::optional<Fill>& fill : found) {
    if (fill) fills.push_back(std::move(*fill));
  }
  return fills;
}

}  // namespace editor::memory
