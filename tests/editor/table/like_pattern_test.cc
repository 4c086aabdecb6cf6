// The compiled Like pattern against the matcher it replaced, which backtracked over
// the text: the same answer on tricky patterns and on every small pattern and text
// over a few characters, pieces longer than one 64-bit word included.
#include "editor/table/like_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace editor {
namespace {

constexpr char32_t kRun = LikePattern::kAnyRun;
constexpr char32_t kOne = LikePattern::kAnyOne;

// The former matcher: one star remembered, the text retried from one place further.
bool BacktrackingMatches(const std::u32string& s, const std::u32string& pattern) {
  std::size_t si = 0, pi = 0, star = std::u32string::npos, mark = 0;
  while (si < s.size()) {
    if (pi < pattern.size() && (pattern[pi] == kOne || pattern[pi] == s[si])) {
      ++si;
      ++pi;
    } else if (pi < pattern.size() && pattern[pi] == kRun) {
      star = pi++;
      mark = si;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < pattern.size() && pattern[pi] == kRun) ++pi;
  return pi == pattern.size();
}

// "é" as a character beyond ASCII; in a pattern "%" and "*" as kRun, "_" as kOne.
std::u32string Marked(std::string_view text, bool pattern = true) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern && (text[i] == '%' || text[i] == '*')) {
      out.push_back(kRun);
    } else if (pattern && text[i] == '_') {
      out.push_back(kOne);
    } else if (text.substr(i, 2) == "\xC3\xA9") {
      out.push_back(0xE9);
      ++i;
    } else {
      out.push_back(static_cast<unsigned char>(text[i]));
    }
  }
  return out;
}

TEST(LikePatternTest, TrickyPatternsMatchAsBefore) {
  const std::vector<std::string> patterns = {
      "",     "%",     "%%%",   "_",      "__",    "%_%",   "_%_",    "*_*",   "a",       "a%",   "%a",
      "%a%",  "a%b",   "a*b%c", "%ab%ab%", "a_c",   "%a_c%", "%_a_%",  "ab%%ba", "%aba%",  "%abab%",
      "a%%%b", "%b_", "\xC3\xA9_", "%\xC3\xA9%", "_\xC3\xA9%a", "%a%a%a%", "%aab", "aa%aa", "%*_*%_",
  };
  const std::vector<std::string> texts = {
      "", "a", "b", "ab", "ba", "abc", "aabc", "abab", "ababab", "aab", "aaab", "abba", "abcabc",
      "\xC3\xA9", "\xC3\xA9x", "x\xC3\xA9y", "aaa", "aaaa", "bab", "a_c", "a%c",
  };
  for (const std::string& pattern : patterns) {
    const LikePattern compiled(Marked(pattern));
    for (const std::string& text : texts) {
      EXPECT_EQ(compiled.Matches(Marked(text, false)), BacktrackingMatches(Marked(text, false), Marked(pattern)))
          << "'" << text << "' like '" << pattern << "'";
    }
  }
}

TEST(LikePatternTest, RandomPatternsMatchAsBefore) {
  std::mt19937 random(11);
  const char32_t alphabet[] = {'a', 'b', 0xE9, kOne, kRun};
  auto make = [&](std::size_t most, std::size_t letters, std::size_t runs) {
    std::u32string s;
    for (std::size_t i = 0, n = random() % (most + 1); i < n; ++i) {
      std::size_t pick = random() % (letters + 2);
      s.push_back(pick < letters ? alphabet[pick] : pick == letters ? kOne : (random() % runs == 0 ? kRun : 'a'));
    }
    return s;
  };
  for (int i = 0; i < 40000; ++i) {
    std::u32string pattern = make(8, 3, 2);
    std::u32string text = make(10, 3, 1 << 30);
    for (char32_t& c : text) c = c == kOne || c == kRun ? 'b' : c;
    ASSERT_EQ(LikePattern(pattern).Matches(text), BacktrackingMatches(text, pattern)) << i;
  }
  // Pieces of more than 64 characters with "_" in them step several words.
  for (int i = 0; i < 3000; ++i) {
    std::u32string pattern = make(200, 2, 40);
    std::u32string text = make(400, 2, 1 << 30);
    for (char32_t& c : text) c = c == kOne || c == kRun ? 'a' : c;
    if (i % 3 == 0 && text.size() > 10) {  // sure to match, and with "_" in it
      std::u32string piece = text.substr(3, text.size() - 6);
      for (std::size_t k = i % 7; k < piece.size(); k += 7) piece[k] = kOne;
      pattern = kRun + piece + kRun;
    }
    if (i % 3 == 1 && pattern.size() > 70) pattern[70] = kOne;
    ASSERT_EQ(LikePattern(pattern).Matches(text), BacktrackingMatches(text, pattern)) << i;
  }
}

}  // namespace
}  // namespace editor
