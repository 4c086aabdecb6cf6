// The spelling check of a translation: the words of its plain text (word_scan.h)
// that the language's dictionary does not know, leaving out the words its
// Original has (product names and terms kept as they are).
//
// As a check kind it gives findings of kind `spelling`, severity information:
//   'Dattei' is not in the de_DE dictionary (perhaps: Datei, Dattel)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/checks/finding.h"
#include "editor/spelling/speller.h"
#include "editor/spelling/word_scan.h"

namespace editor::spelling {

class SpellingCheck {
 public:
  explicit SpellingCheck(Speller& speller) : speller_(speller) {}

  // The unknown words of `translated`, both texts plain (for underlining them in
  // a pane: the offsets are the plain text's).
  std::vector<Word> UnknownWords(std::string_view plainOriginal, std::string_view plainTranslated);

  // The findings of a row, both texts stored (UTF-8 attribute form, nullopt for
  // null); `suggestions` puts up to that many into each message.
  checks::Findings Check(std::optional<std::string_view> original, std::optional<std::string_view> translated,
                         std::size_t suggestions = 3);

 private:
  bool InOriginal(std::string_view word) const;
  bool Fine(std::string_view word);

  Speller& speller_;
  std::vector<Word> words_, originalWords_;
  std::vector<std::u16string> originalFolded_;
};

}  // namespace editor::spelling
