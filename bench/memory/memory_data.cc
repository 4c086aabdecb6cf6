/*
 * Makes repeatable random interface strings out of the sample texts. The constructor fills a list
 * of texts, split into words, and a list of distinct plain words; Next alters a text from the
 * first with words from the second, and Pairs calls Next for its originals. All draws advance one
 * state, so a string depends on every draw before it. The samples must yield at least one text and
 * one word, since Below divides by the list's size.
 */
#include "memory_data.h"

#include <algorithm>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_string_lines.h"

namespace memory_bench {
namespace {

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Strips a leading accelerator and closing dots or colons: "&amp;Open..." gives "Open", and "..."
// gives an empty word, which the constructor skips.
std::string Plain(std::string word) {
  if (word.starts_with("&amp;")) word.erase(0, 5);
  while (!word.empty() && (word.back() == '.' || word.back() == ':')) word.pop_back();
  return word;
}

}  // namespace

// The state is made odd, hence never zero, a value Random's shifts could not leave; seed 7 gives
// 15.
SyntheticStrings::SyntheticStrings(const std::string& samplesDir, std::uint64_t seed) : state_(seed * 2 + 1) {
  for (std::string_view file : editor::ResourceFiles) {
    for (const editor::StringLine& line : editor::ReadStringLines(editor::ResourceFilePath(samplesDir, "English", file))) {
      std::vector<std::string> words = WordsOf(line.value);
      if (words.empty()) continue;
      for (const std::string& word : words) {
        const std::string plain = Plain(word);
        if (!plain.empty() && plain.find('&') == std::string::npos) words_.push_back(plain);
      }
      texts_.push_back(std::move(words));
    }
  }
  // Sorted first, because unique drops only neighbouring repeats.
  std::sort(words_.begin(), words_.end());
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

std::uint64_t SyntheticStrings::Random() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return state_;
}

std::string SyntheticStrings::Next() {
  // A copy, so the sample stays as read. The length aimed at below is drawn anew for each word
  // added, between 4 and 7.
  std::vector<std::string> words = texts_[Below(texts_.size())];
  // Grown to the samples' longer strings, about 40 characters.
  while (words.size() < 4 + Below(4)) words.push_back(words_[Below(words_.size())]);
  const std::size_t changes = 1 + Below(3);
  for (std::size_t k = 0; k < changes; ++k) {
    const std::size_t at = Below(words.size());
    switch (Below(6)) {
      case 0: words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), words_[Below(words_.size())]); break;
      // Two words are left alone, so the list never empties and Below never gets zero.
      case 1: if (words.size() > 2) words.erase(words.begin() + static_cast<std::ptrdiff_t>(at)); break;
      case 2: words[at] = "%" + std::string(1, "dsf"[Below(3)]); break;
      default: words[at] = words_[Below(words_.size())];
    }
  }
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  switch (Below(8)) {
    case 0: text = "&amp;" + text; break;
    case 1: text += "..."; break;
    case 2: text += ":"; break;
    default: break;
  }
  return text;
}

std::vector<SyntheticPair> SyntheticStrings::Pairs(std::size_t count) {
  std::vector<SyntheticPair> pairs;
  pairs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string original = Next();
    // The index keeps translations distinct even where two originals are equal.
    std::string translation = "[" + std::to_string(i) + "] " + original;
    pairs.push_back({std::move(original), std::move(translation)});
  }
  return pairs;
}

}  // namespace memory_bench
