/*
 * Turns a wildcard pattern into literal pieces and tests whole texts against them. The constructor
 * cuts the pattern at its kAnyRuns and has Compile build search tables for each piece. Matches
 * then pins the first and last pieces to the ends of the text and looks for the others in between,
 * left to right. Nothing in a compiled pattern changes while matching, as the search state is
 * local to each call.
 */
#include "editor/table/like_pattern.h"

#include <algorithm>

namespace editor {

LikePattern::LikePattern(std::u32string_view pattern) {
  // A run of wildcards becomes its kAnyOnes and, when it held one, a single kAnyRun.
  std::vector<std::u32string> pieces(1);
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] != kAnyRun && pattern[i] != kAnyOne) {
      pieces.back().push_back(pattern[i++]);
      continue;
    }
    // For example, "a%_b" gives the pieces "a_" and "b". Since the whole run is consumed here, two
    // cuts always have a character between them, so no middle piece is empty; FindWithAnyOne
    // relies on that when it computes m - 1.
    std::size_t anyOnes = 0;
    bool anyRun = false;
    for (; i < pattern.size() && (pattern[i] == kAnyRun || pattern[i] == kAnyOne); ++i) {
      if (pattern[i] == kAnyRun) {
        anyRun = true;
      } else {
        ++anyOnes;
      }
    }
    pieces.back().append(anyOnes, kAnyOne);
    if (anyRun) pieces.emplace_back();
  }
  // Sum the sizes before the pieces are moved from below. Each kAnyOne counts, as it takes up one
  // character of the text.
  for (const std::u32string& piece : pieces) fixedLength_ += piece.size();
  hasAnyRun_ = pieces.size() > 1;
  head_ = Compile(std::move(pieces.front()));
  if (hasAnyRun_) {
    tail_ = Compile(std::move(pieces.back()));
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) middle_.push_back(Compile(std::move(pieces[k])));
  }
}

LikePattern::Piece LikePattern::Compile(std::u32string chars) {
  Piece piece;
  piece.chars = std::move(chars);
  const std::u32string& p = piece.chars;
  piece.hasAnyOne = p.find(kAnyOne) != std::u32string::npos;
  if (!piece.hasAnyOne) {
    // failure[k] is the length of the longest proper prefix of the first k characters that also
    // ends them: "aab" gives 0, 0, 1, 0.
    piece.failure.assign(p.size() + 1, 0);
    for (std::size_t i = 1, k = 0; i < p.size(); ++i) {
      while (k > 0 && p[i] != p[k]) k = piece.failure[k];
      if (p[i] == p[k]) ++k;
      piece.failure[i + 1] = k;
    }
    return piece;
  }
  piece.words = (p.size() + 63) / 64;
  piece.anyOne.assign(piece.words, 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == kAnyOne) piece.anyOne[i / 64] |= std::uint64_t{1} << (i % 64);
    else piece.letters.push_back(p[i]);
  }
  std::sort(piece.letters.begin(), piece.letters.end());
  piece.letters.erase(std::unique(piece.letters.begin(), piece.letters.end()), piece.letters.end());
  piece.masks.resize(piece.letters.size() * piece.words);
  piece.asciiIndex.assign(128, 0);
  for (std::size_t l = 0; l < piece.letters.size(); ++l) {
    // A letter's mask starts from the kAnyOne positions, which accept it too. For "a_b" the masks
    // are 3 for "a", 6 for "b" and 2 for other characters.
    std::copy(piece.anyOne.begin(), piece.anyOne.end(), piece.masks.begin() + l * piece.words);
    if (piece.letters[l] < 128) piece.asciiIndex[piece.letters[l]] = static_cast<std::uint32_t>(l + 1);
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == kAnyOne) continue;
    std::size_t l = std::lower_bound(piece.letters.begin(), piece.letters.end(), p[i]) - piece.letters.begin();
    piece.masks[l * piece.words + i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return piece;
}

bool LikePattern::StandsAt(const Piece& piece, std::u32string_view text, std::size_t at) {
  const std::u32string& p = piece.chars;
  // Testing `at` first keeps the unsigned subtraction from wrapping.
  if (at > text.size() || text.size() - at < p.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != kAnyOne && p[i] != text[at + i]) return false;
  }
  return true;
}

std::size_t LikePattern::Find(const Piece& piece, std::u32string_view text) {
  const std::u32string& p = piece.chars;
  if (text.size() < p.size()) return std::u32string::npos;
  if (piece.hasAnyOne) return FindWithAnyOne(piece, text);
  // k counts the piece's characters matched so far. With "aab" in "aaab", the third "a" drops k
  // from 2 to 1 and raises it to 2 again, and "b" completes the match at end 4.
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != p[k]) k = piece.failure[k];
    if (text[i] == p[k]) ++k;
    if (k == p.size()) return i + 1;
  }
  return std::u32string::npos;
}

// Shift-And: bit i of the state is set when the piece's first i + 1 characters end
// at the current text position. Only the words up to the highest one that holds a
// set bit are stepped, so a state that keeps dying costs one word a character.
std::size_t LikePattern::FindWithAnyOne(const Piece& piece, std::u32string_view text) {
  const std::size_t m = piece.chars.size();
  const std::size_t words = piece.words;
  const std::uint64_t last = std::uint64_t{1} << ((m - 1) % 64);
  std::vector<std::uint64_t> state(words, 0);
  std::size_t live = 0;  // words 0 .. live - 1 may hold set bits
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const std::uint64_t* mask = piece.anyOne.data();
    if (c < 128) {
      if (std::uint32_t l = piece.asciiIndex[c]) mask = piece.masks.data() + (l - 1) * words;
    } else {
      auto at = std::lower_bound(piece.letters.begin(), piece.letters.end(), c);
      if (at != piece.letters.end() && *at == c) mask = piece.masks.data() + (at - piece.letters.begin()) * words;
    }
    // One word past the live ones is stepped, because a carry may enter it.
    const std::size_t step = std::min(words, live + 1);
    std::uint64_t carry = 1;  // a match may start at every position
    std::size_t highest = 0;
    for (std::size_t w = 0; w < step; ++w) {
      const std::uint64_t next = ((state[w] << 1) | carry) & mask[w];
      // Taken from the old word, before it is overwritten: its top bit moves into the next word.
      carry = state[w] >> 63;
      state[w] = next;
      if (next != 0) highest = w + 1;
    }
    live = highest;
    if (live == words && (state[words - 1] & last) != 0) return i + 1;
  }
  return std::u32string::npos;
}

bool LikePattern::Matches(std::u32string_view text) const {
  // This also keeps head and tail from overlapping: "ab%bc" needs 4 characters, so "abc" fails
  // here, and the subtractions below cannot wrap.
  if (text.size() < fixedLength_) return false;
  if (!hasAnyRun_) return text.size() == head_.chars.size() && StandsAt(head_, text, 0);
  if (!StandsAt(head_, text, 0) || !StandsAt(tail_, text, text.size() - tail_.chars.size())) return false;
  // The pieces between the kAnyRuns, each at its leftmost place after the one before,
  // all within what the head and the tail leave.
  std::u32string_view rest = text.substr(head_.chars.size(), text.size() - head_.chars.size() - tail_.chars.size());
  // The leftmost place leaves the longest rest for later pieces, so no other choice could succeed
  // where this one fails.
  for (const Piece& piece : middle_) {
    std::size_t end = Find(piece, rest);
    if (end == std::u32string::npos) return false;
    rest.remove_prefix(end);
  }
  return true;
}

}  // namespace editor
