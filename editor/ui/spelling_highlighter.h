// Spelling in the text pane: the words of the Translated text that the language's
// dictionary does not know (editor/spelling's SpellingCheck, the words of the
// Original left alone) underlined with a red wave, and what a right click on one
// offers: the dictionary's suggestions, which replace the word (its accelerator
// mark kept where the suggestion is long enough), and "Add to dictionary", which
// appends it to the language's personal word list.
//
// PaneSpelling keeps the speller of the Translated language, made when the
// language changes, and what stands in its way (no dictionary for the language, a
// personal word list it cannot read), which the pane shows under the text. The
// speller of the language before is kept too, and used again when the translator
// goes back to it while its personal word list is as it was: loading a dictionary,
// or freeing one, takes tens of milliseconds.
#pragma once

#include <QSyntaxHighlighter>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/spelling/spelling_check.h"

class QMenu;
class QPlainTextEdit;

namespace editor {

class PaneSpelling {
 public:
  // The speller of `language` (a language folder's name) with its personal words
  // in the workspace `dirPrefix`; none without a dictionary or when it cannot be
  // loaded (told once).
  spelling::Speller* For(const std::string& language, const std::string& dirPrefix);
  spelling::Speller* Current() { return speller_.get(); }
  // Why the current language's spelling is not checked, or checked without the
  // personal words; empty when all is well.
  const std::string& Trouble() const { return trouble_; }

 private:
  // What the personal word list was when a speller read it: none when missing.
  struct ListStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const ListStamp&) const = default;
  };
  static ListStamp StampOf(const std::string& path);
  struct Kept {
    std::string language, dirPrefix;
    std::unique_ptr<spelling::Speller> speller;
    std::string trouble;
    ListStamp stamp;
  };

  std::optional<std::string> language_, dirPrefix_;
  std::unique_ptr<spelling::Speller> speller_;
  std::string trouble_;
  ListStamp stamp_;
  std::optional<Kept> before_;  // the last language's, when it had a speller
};

class SpellingHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit SpellingHighlighter(QPlainTextEdit& editor);

  // The speller to use (none: nothing is underlined) and the row's plain Original,
  // whose words are never flagged; underlines afresh. Told again whenever the
  // speller may have changed: the one before may be gone.
  void Use(spelling::Speller* speller, std::string plainOriginal);

  // The unknown word at the document position `at`: its range in the document and
  // its text; false when there is none there.
  struct UnknownWord {
    int begin = 0, end = 0;  // document positions
    std::string word;        // UTF-8, accelerator marks left out
  };
  bool WordAt(int at, UnknownWord& found);

  // Puts the suggestions for the unknown word at `at` and "Add to dictionary"
  // before the menu's own actions; nothing for a known word. `failed` is told
  // what could not be added.
  void OfferSuggestions(QMenu& menu, int at, const std::function<void(const std::exception&)>& failed);

 signals:
  // A word was added to the dictionary: what was unknown may be known now.
  void wordAdded();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  std::vector<spelling::Word> UnknownIn(const std::string& block);

  QPlainTextEdit& editor_;
  spelling::Speller* speller_ = nullptr;
  std::string plainOriginal_;
};

}  // namespace editor
