/*
 * Answers spelling questions through three layers: the accepted words, the remembered answers,
 * then hunspell, which gets a word only after ToDictionary has turned it into the dictionary's
 * bytes. The constructor settles the encoding, on which each conversion depends, so personal words
 * can be taken in only afterwards. New words enter through Accept, which also drops the word's
 * remembered answer and all remembered suggestions.
 */
#include "editor/spelling/speller.h"

#include <hunspell.hxx>

#include <algorithm>

#include "editor/spelling/personal_words.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace editor::spelling {
namespace {

// iconv's name for an encoding as a dictionary's SET line names it.
std::string IconvName(std::string set) {
  if (set.empty() || set == "UTF-8" || set == "utf-8" || set == "UTF8") return "";
  // The prefix is 12 characters long and the code page number follows it, so 1251 gives "CP1251".
  if (set.starts_with("microsoft-cp")) return "CP" + set.substr(12);
  if (set == "ISCII-DEVANAGARI") return "ISCII";
  return set;
}

}  // namespace

Speller::Speller(const DictionaryFiles& files) : name_(files.name) {
  // Checked here because the Hunspell constructor reports no failure for a missing file.
  for (const std::string* path : {&files.aff, &files.dic}) {
    if (!platform::FileExists(*path)) {
      throw platform::EFOpenError("Cannot open file \"" + platform::AbsolutePath(*path) + "\". No such file or directory");
    }
  }
  hunspell_ = std::make_unique<Hunspell>(files.aff.c_str(), files.dic.c_str());
  const char* set = hunspell_->get_dic_encoding();
  encoding_ = IconvName(set ? set : "");
  if (!encoding_.empty() && !text::KnowsCodePage(encoding_)) {
    throw platform::EConvertError("the dictionary " + name_ + " is in the encoding " + encoding_ +
                                  ", which this system cannot convert");
  }
}

// Defined here, where Hunspell is a complete type, as unique_ptr needs to delete it.
Speller::~Speller() = default;

std::unique_ptr<Speller> Speller::ForLanguage(std::string_view language, std::string_view dirPrefix) {
  const std::optional<DictionaryFiles> files = FindDictionary(language);
  if (!files) return nullptr;
  auto speller = std::make_unique<Speller>(*files);
  speller->UsePersonalWords(PersonalWordsPath(dirPrefix, language));
  return speller;
}

bool Speller::ToDictionary(std::string_view word, std::string& bytes) const {
  if (encoding_.empty()) {
    bytes.assign(word);
    return true;
  }
  const std::u16string chars = [&] {
    std::u16string out;
    text::DecodeUtf8(word, out);
    return out;
  }();
  // Question marks are counted on both sides, so a word's own "?" does no harm; "Łódź" in
  // ISO8859-1 gains two and fails. `bytes` is filled even then, so callers must look at the result
  // before using it.
  bytes = text::FromUtf16(chars, encoding_);
  // A character the encoding lacks comes out as "?".
  return std::count(bytes.begin(), bytes.end(), '?') == std::count(word.begin(), word.end(), '?');
}

bool Speller::Knows(std::string_view word) {
  // Accepted words come first, since one with a character the encoding lacks never reaches
  // hunspell.
  if (accepted_.count(std::string(word))) return true;
  auto known = known_.find(std::string(word));
  if (known != known_.end()) return known->second;
  const bool answer = ToDictionary(word, scratch_) && hunspell_->spell(scratch_);
  known_.emplace(std::string(word), answer);
  return answer;
}

bool Speller::KnowsAsIs(const std::string& dictionaryBytes) { return hunspell_->spell(dictionaryBytes); }

std::vector<std::string> Speller::Suggest(std::string_view word, std::size_t most) {
  auto remembered = suggested_.find(std::string(word));
  if (remembered == suggested_.end()) {
    std::vector<std::string> suggestions;
    if (ToDictionary(word, scratch_)) {
      for (const std::string& suggestion : hunspell_->suggest(scratch_)) {
        suggestions.push_back(encoding_.empty() ? suggestion : text::EncodeUtf8(text::ToUtf16(suggestion, encoding_)));
      }
    }
    // The whole list is kept, whatever `most` was, so a later call may ask for more; a word that
    // cannot be converted keeps an empty list.
    remembered = suggested_.emplace(std::string(word), std::move(suggestions)).first;
  }
  const std::vector<std::string>& all = remembered->second;
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(most, all.size()))};
}

void Speller::Accept(std::string_view word) {
  accepted_.emplace(word);
  known_.erase(std::string(word));
  suggested_.clear();  // the new word may be one
  // The dictionary takes it too, so that its case forms ("Parlivo", "PARLIVO") and
  // suggestions follow.
  if (ToDictionary(word, scratch_)) hunspell_->add(scratch_);
}

void Speller::UsePersonalWords(std::string path) {
  personalPath_ = std::move(path);
  PersonalWords personal = ReadPersonalWords(personalPath_);
  for (const std::string& word : personal.words) Accept(word);
  personalTrouble_ = std::move(personal.trouble);
}

void Speller::AddToPersonalWords(std::string_view word) {
  // Written first: when the append throws, the word is not accepted either.
  if (!personalPath_.empty()) AppendPersonalWord(personalPath_, word);
  Accept(word);
}

}  // namespace editor::spelling
