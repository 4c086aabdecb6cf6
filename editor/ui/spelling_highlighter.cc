/*
 * Keeps the speller of the translated language at hand and uses it to mark unknown words in the
 * text pane and to offer replacements for them. PaneSpelling owns the spellers; the highlighter
 * only borrows a pointer through Use, so it must be given the new one after each change of
 * language. Painting and the right-click menu find their words the same way, through UnknownIn,
 * one text block at a time. The speller counts in UTF-8 bytes and Qt in UTF-16 units, so each
 * range is converted on the way.
 */
#include "editor/ui/spelling_highlighter.h"

#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "editor/spelling/personal_words.h"

namespace editor {
namespace {

// The UTF-16 index of the UTF-8 byte offset `offset` of `utf8`.
int Utf16Index(const std::string& utf8, std::size_t offset) {
  // Decodes the bytes before `offset` and counts the units: in "é wrod" the word begins at byte 3
  // but at index 2. The offset must lie between characters, not inside one.
  return static_cast<int>(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(offset)).size());
}

}  // namespace

// An empty path and a file that cannot be examined both give the default stamp, so two missing
// lists compare equal.
PaneSpelling::ListStamp PaneSpelling::StampOf(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return {};
  return {true, static_cast<std::uintmax_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The same language and folder return at once, even when the speller is null, so a failed load is
// not tried again until one of them changes.
spelling::Speller* PaneSpelling::For(const std::string& language, const std::string& dirPrefix) {
  if (language_ == language && dirPrefix_ == dirPrefix) return speller_.get();
  std::optional<Kept> current;
  // Set aside before the members are overwritten; a language without a speller leaves `current`
  // empty.
  if (speller_) current = Kept{*language_, *dirPrefix_, std::move(speller_), std::move(trouble_), stamp_};
  language_ = language;
  dirPrefix_ = dirPrefix;
  speller_.reset();
  trouble_.clear();
  const std::string listPath = spelling::PersonalWordsPath(dirPrefix, language);
  // The language before, taken up again while its word list is as it read it.
  if (before_ && before_->language == language && before_->dirPrefix == dirPrefix && before_->stamp == StampOf(listPath)) {
    speller_ = std::move(before_->speller);
    trouble_ = std::move(before_->trouble);
    stamp_ = before_->stamp;
    before_.reset();
  }
  // Only after the kept speller was taken up, as this overwrites it. Going from A to B and back to
  // A swaps the two; if B had no speller, A is still kept here and found again.
  if (current) before_ = std::move(current);
  if (speller_ || language.empty()) return speller_.get();
  std::string& trouble = trouble_;
  // Taken before the list is read: a write during the load then makes the stamps differ later, and
  // the list is read again instead of a stale speller being reused.
  stamp_ = StampOf(listPath);
  try {
    speller_ = spelling::Speller::ForLanguage(language, dirPrefix);
    if (!speller_) trouble = "No spelling dictionary for " + language + ": its spelling is not checked";
    else if (!speller_->PersonalTrouble().empty()) trouble = speller_->PersonalTrouble().front();
  } catch (const std::exception& failure) {
    trouble = "The spelling dictionary for " + language + " cannot be used: " + failure.what();
  }
  return speller_.get();
}

SpellingHighlighter::SpellingHighlighter(QPlainTextEdit& editor)
    : QSyntaxHighlighter(editor.document()), editor_(editor) {}

// Both members are set before rehighlight, which runs highlightBlock over the whole document at
// once.
void SpellingHighlighter::Use(spelling::Speller* speller, std::string plainOriginal) {
  speller_ = speller;
  plainOriginal_ = std::move(plainOriginal);
  rehighlight();
}

// The block is checked against the whole Original, not the line of the same number, since a
// translation may break its lines elsewhere.
std::vector<spelling::Word> SpellingHighlighter::UnknownIn(const std::string& block) {
  if (!speller_) return {};
  spelling::SpellingCheck check(*speller_);
  return check.UnknownWords(plainOriginal_, block);
}

void SpellingHighlighter::highlightBlock(const QString& text) {
  if (!speller_) return;
  const std::string block = text.toStdString();
  QTextCharFormat wave;
  wave.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  wave.setUnderlineColor(Qt::red);
  for (const spelling::Word& word : UnknownIn(block)) {
    // setFormat takes a start within the block and a length, not an end.
    const int begin = Utf16Index(block, word.begin);
    setFormat(begin, Utf16Index(block, word.end) - begin, wave);
  }
}

bool SpellingHighlighter::WordAt(int at, UnknownWord& found) {
  const QTextBlock block = editor_.document()->findBlock(at);
  if (!block.isValid() || !speller_) return false;
  const std::string text = block.text().toStdString();
  const int inBlock = at - block.position();
  for (const spelling::Word& word : UnknownIn(text)) {
    const int begin = Utf16Index(text, word.begin), end = Utf16Index(text, word.end);
    // The end counts as inside, so a cursor just behind the word finds it: a word at 4 to 8 of a
    // block starting at 100 answers to positions 104 to 108.
    if (inBlock < begin || inBlock > end) continue;
    found = {block.position() + begin, block.position() + end, word.text};
    return true;
  }
  return false;
}

void SpellingHighlighter::OfferSuggestions(QMenu& menu, int at,
                                           const std::function<void(const std::exception&)>& failed) {
  UnknownWord word;
  if (!WordAt(at, word)) return;
  // Everything is inserted before this one action, which keeps the order of insertion; with an
  // empty menu it is null and Qt appends.
  QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().front();
  auto add = [&](QAction* action) { menu.insertAction(first, action); };
  const std::vector<std::string> suggestions = speller_->Suggest(word.word);
  if (suggestions.empty()) {
    QAction* none = new QAction(QStringLiteral("(no suggestions)"), &menu);
    none->setEnabled(false);
    add(none);
  }
  QTextCursor range(editor_.document());
  range.setPosition(word.begin);
  range.setPosition(word.end, QTextCursor::KeepAnchor);
  const QString written = range.selectedText();
  // Looked up in the document's text, as the word handed to the speller has its marks left out.
  const qsizetype mark = written.indexOf(QLatin1Char('&'));
  for (const std::string& suggestion : suggestions) {
    QString replacement = QString::fromUtf8(suggestion.data(), static_cast<qsizetype>(suggestion.size()));
    auto* action = new QAction(replacement, &menu);
    action->setObjectName(QStringLiteral("miSuggestion"));
    // The action already has its caption, so only the inserted text gets the mark: for "Sa&ev" the
    // mark is at 2 and "Save" becomes "Sa&ve". At or past the suggestion's end it is dropped.
    if (mark >= 0 && mark < replacement.size()) replacement.insert(mark, QLatin1Char('&'));
    // The range is captured as numbers, so it holds only while the text stays as it was when the
    // menu was filled.
    connect(action, &QAction::triggered, this, [this, word, replacement] {
      QTextCursor cursor(editor_.document());
      cursor.setPosition(word.begin);
      cursor.setPosition(word.end, QTextCursor::KeepAnchor);
      cursor.insertText(replacement);
    });
    add(action);
  }
  auto* addWord = new QAction(QStringLiteral("Add to dictionary"), &menu);
  addWord->setObjectName(QStringLiteral("miAddToDictionary"));
  connect(addWord, &QAction::triggered, this, [this, word = word.word, failed] {
    try {
      speller_->AddToPersonalWords(word);
    } catch (const std::exception& failure) {
      failed(failure);
    }
    rehighlight();
    emit wordAdded();
  });
  add(addWord);
  menu.insertSeparator(first);
}

}  // namespace editor
