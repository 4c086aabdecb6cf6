/*
 * Finds the translated words that neither the speller nor the row's original accounts for. Check
 * turns stored texts into plain ones and words the findings; UnknownWords scans both texts and
 * asks Fine about each translated word. Fine reads originalFolded_ through InOriginal, so
 * UnknownWords must fill it for the current row before the first question.
 */
#include "editor/spelling/spelling_check.h"

#include <algorithm>

#include "editor/plain_text/plain_text.h"
#include "text/utf8.h"

namespace editor::spelling {

namespace {

// A character that folding leaves unchanged, such as a small letter or a digit, makes the answer
// false: "CSV" passes, "CSv" does not.
bool IsCapitals(std::string_view word) {
  const std::u16string folded = FoldedWord(word);
  std::u16string chars;
  text::DecodeUtf8(word, chars);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (folded[i] == chars[i]) return false;
  }
  return true;
}

}  // namespace

bool SpellingCheck::InOriginal(std::string_view word) const {
  return !originalFolded_.empty() &&
         std::find(originalFolded_.begin(), originalFolded_.end(), FoldedWord(word)) != originalFolded_.end();
}

// A compound the dictionary lacks is fine when each part is ("CSV-Datei",
// "JPEG-Qualität": a part in capitals is an abbreviation).
bool SpellingCheck::Fine(std::string_view word) {
  if (speller_.Knows(word) || InOriginal(word)) return true;
  if (word.find('-') == std::string_view::npos) return false;
  // "CSV-Datei" gives the parts 0..3 and 4..9, then start is 10 and the loop ends. A trailing
  // hyphen gives one last empty part, which is skipped like a single letter.
  for (std::size_t start = 0; start <= word.size();) {
    const std::size_t end = std::min(word.find('-', start), word.size());
    const std::string_view part = word.substr(start, end - start);
    start = end + 1;
    if (part.size() <= 1 || IsCapitals(part)) continue;
    if (!speller_.Knows(part) && !InOriginal(part)) return false;
  }
  return true;
}

std::vector<Word> SpellingCheck::UnknownWords(std::string_view plainOriginal, std::string_view plainTranslated) {
  std::vector<Word> unknown;
  ScanWords(plainTranslated, words_);
  if (words_.empty()) return unknown;
  ScanWords(plainOriginal, originalWords_);
  originalFolded_.clear();
  for (const Word& word : originalWords_) originalFolded_.push_back(FoldedWord(word.text));
  for (Word& word : words_) {
    // Moving takes the text out of words_, which ScanWords clears on the next call anyway.
    if (!Fine(word.text)) unknown.push_back(std::move(word));
  }
  return unknown;
}

checks::Findings SpellingCheck::Check(std::optional<std::string_view> original,
                                      std::optional<std::string_view> translated, std::size_t suggestions) {
  checks::Findings findings;
  if (!translated || translated->empty()) return findings;
  const std::string plainOriginal = original ? plain_text::ToPlain(*original).text : std::string();
  const std::string plainTranslated = plain_text::ToPlain(*translated).text;
  for (const Word& word : UnknownWords(plainOriginal, plainTranslated)) {
    std::string message = "'" + word.text + "' is not in the " + speller_.DictionaryName() + " dictionary";
    // With 0 the costly Suggest is not called at all.
    if (suggestions > 0) {
      const std::vector<std::string> offered = speller_.Suggest(word.text, suggestions);
      for (std::size_t i = 0; i < offered.size(); ++i) message += (i == 0 ? " (perhaps: " : ", ") + offered[i];
      if (!offered.empty()) message += ")";
    }
    findings.push_back({checks::CheckKind::Spelling, checks::Severity::Information, std::move(message)});
  }
  return findings;
}

}  // namespace editor::spelling
