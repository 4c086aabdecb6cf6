// A language's spelling dictionary (hunspell) with the translator's own words.
//
// Words come and go as UTF-8; the dictionary reads and answers in its own byte
// encoding (the SET line of its .aff file: UTF-8, ISO8859-1, KOI8-R, ...), into
// which they are converted through text/'s iconv. A word with a character that
// encoding lacks cannot be in the dictionary and is unknown (unless it is one of
// the personal words). Answers are remembered per word, since the strings of a
// program repeat their words again and again. Used from one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/spelling/dictionaries.h"

class Hunspell;

namespace editor::spelling {

class Speller {
 public:
  // Loads the dictionary. EFOpenError naming a file that is missing; EConvertError
  // for an encoding the system cannot convert.
  explicit Speller(const DictionaryFiles& files);
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // The language folder's dictionary with the personal words of that language in
  // the workspace `dirPrefix` ("" or ending with "/"); none when the system has no
  // dictionary for it.
  static std::unique_ptr<Speller> ForLanguage(std::string_view language, std::string_view dirPrefix);

  const std::string& DictionaryName() const { return name_; }
  const std::string& Encoding() const { return encoding_; }

  bool Knows(std::string_view word);
  // The dictionary's suggestions, best first, at most `most` (remembered per word:
  // hunspell takes milliseconds for each).
  std::vector<std::string> Suggest(std::string_view word, std::size_t most = 8);

  // A word known from now on, for this run only.
  void Accept(std::string_view word);
  // The personal word list this speller reads and "Add to dictionary" appends to;
  // empty when none was given.
  const std::string& PersonalPath() const { return personalPath_; }
  // Reads the personal words from `path`; what could not be read is kept in
  // PersonalTrouble().
  void UsePersonalWords(std::string path);
  const std::vector<std::string>& PersonalTrouble() const { return personalTrouble_; }
  // Appends `word` to the personal list and accepts it (AppendPersonalWord's
  // failures; without a list, only accepts it).
  void AddToPersonalWords(std::string_view word);

  // hunspell's own answer, without conversion or memory: for measuring.
  bool KnowsAsIs(const std::string& dictionaryBytes);
  // The word in the dictionary's encoding; false when it has a character the
  // encoding lacks.
  bool ToDictionary(std::string_view word, std::string& bytes) const;

 private:
  std::unique_ptr<Hunspell> hunspell_;
  std::string name_;
  std::string encoding_;  // iconv's name; empty for UTF-8
  std::string personalPath_;
  std::vector<std::string> personalTrouble_;
  std::unordered_set<std::string> accepted_;
  std::unordered_map<std::string, bool> known_;
  std::unordered_map<std::string, std::vector<std::string>> suggested_;
  std::string scratch_;
};

}  // namespace editor::spelling
