// Synthetic interface strings of the samples' shape for the memory benchmarks:
// the English sample texts, each made anew by changing, adding or dropping a word
// or two from the samples' words, moving or adding an accelerator, a closing mark,
// a Format item; about 40 characters each. Seeded: the same counts give the same
// strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memory_bench {

struct SyntheticPair {
  std::string original;     // the stored form, "&amp;Open"
  std::string translation;
};

class SyntheticStrings {
 public:
  // Reads the English sample texts under `samplesDir` ("…/samples/").
  explicit SyntheticStrings(const std::string& samplesDir, std::uint64_t seed);

  std::string Next();
  std::vector<SyntheticPair> Pairs(std::size_t count);

 private:
  std::uint64_t Random();
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Random() % bound); }

  std::vector<std::vector<std::string>> texts_;  // the samples' texts as words
  std::vector<std::string> words_;
  std::uint64_t state_;
};

}  // namespace memory_bench
