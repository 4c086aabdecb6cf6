// A Like pattern, compiled once and matched against many texts in linear time.
//
// Patterns and texts are sequences of (case-folded) code points; in a pattern
// kAnyRun stands for any run of characters, the empty one included, and kAnyOne for
// exactly one character. A pattern matches a text as a whole.
//
// Matching never backtracks over the text: a run of wildcards with at least one
// kAnyRun among them is the same as its kAnyOnes followed by one kAnyRun, so the
// pattern is a fixed head, a fixed tail and the pieces between its kAnyRuns, each of
// which is found at its leftmost place after the one before (KMP for pieces of
// characters only; a bit-parallel search for pieces that hold kAnyOne). Cost:
// O(text + pattern), and O(text x piece / 64) for a piece with kAnyOne.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

class LikePattern {
 public:
  static constexpr char32_t kAnyRun = 0x110000;  // "%" or "*"
  static constexpr char32_t kAnyOne = 0x110001;  // "_"

  explicit LikePattern(std::u32string_view pattern);

  bool Matches(std::u32string_view text) const;

 private:
  struct Piece {
    std::u32string chars;                 // kAnyOne for "_"
    bool hasAnyOne = false;
    std::vector<std::size_t> failure;     // KMP, for pieces without kAnyOne
    // Bit-parallel search, for pieces with kAnyOne: per distinct character, the
    // positions it may stand at, in words of 64; `anyOne` for every other character.
    std::size_t words = 0;
    std::vector<char32_t> letters;        // sorted
    std::vector<std::uint64_t> masks;     // words per letter, in `letters` order
    std::vector<std::uint64_t> anyOne;
    std::vector<std::uint32_t> asciiIndex;  // letter index + 1 for characters below 128, or 0
  };

  static Piece Compile(std::u32string chars);
  // True when `piece` stands at `text[at]`.
  static bool StandsAt(const Piece& piece, std::u32string_view text, std::size_t at);
  // The end of the leftmost place of `piece` within `text`, or npos.
  static std::size_t Find(const Piece& piece, std::u32string_view text);
  static std::size_t FindWithAnyOne(const Piece& piece, std::u32string_view text);

  bool hasAnyRun_ = false;
  Piece head_, tail_;          // head_ alone when there is no kAnyRun
  std::vector<Piece> middle_;  // between the kAnyRuns, in order
  std::size_t fixedLength_ = 0;
};

}  // namespace editor
