// Stored texts as plain text and back, the words spelling looks at, and a search
// of the plain text with a regular expression, on any bytes.
//
// Input: the stored text, then after a NUL a pattern, then after another NUL the
// plain text typed over the stored one.
// Checked: no crash or hang; a stored form written from plain text reads back as
// that plain text (line breaks as "\n", NULs left out) with nothing loose and no double quote;
// words and matches lie within the text, in order; a pattern that fails does so
// with EPatternError.
#include <algorithm>

#include "editor/plain_text/plain_text.h"
#include "editor/replace/text_search.h"
#include "editor/spelling/word_scan.h"
#include "fuzz_check.h"
#include "text/utf8.h"

namespace {

std::string Normalised(std::string_view plain) {
  std::string out;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == '\0') continue;  // left out
    if (plain[i] == '\r') {
      out += '\n';
      if (i + 1 < plain.size() && plain[i + 1] == '\n') ++i;
    } else {
      out += plain[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const std::size_t first = std::min(bytes.find('\0'), bytes.size());
  const std::string_view stored = bytes.substr(0, first);
  const std::string_view rest = bytes.substr(std::min(first + 1, bytes.size()));
  const std::size_t second = std::min(rest.find('\0'), rest.size());
  const std::string_view pattern = rest.substr(0, second);
  const std::string_view typed = rest.substr(std::min(second + 1, rest.size()));

  using namespace editor::plain_text;
  const PlainText plain = ToPlain(stored);
  for (std::size_t at : plain.loose) FUZZ_CHECK(at < plain.text.size());
  if (text::IsStrictUtf8(typed)) {
    for (LineBreak breaks : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
      const std::string written = ToStored(typed, stored, breaks);
      const PlainText back = ToPlain(written);
      FUZZ_CHECK(back.text == Normalised(typed));
      FUZZ_CHECK(back.loose.empty());
      FUZZ_CHECK(written.find('"') == std::string::npos);
    }
  }

  std::vector<editor::spelling::Word> words;
  editor::spelling::ScanWords(plain.text, words);
  std::size_t end = 0;
  for (const auto& word : words) {
    FUZZ_CHECK(word.begin >= end && word.begin < word.end && word.end <= plain.text.size());
    end = word.end;
  }

  try {
    editor::replace::TextSearch search({std::string(pattern), true, pattern.size() % 2 == 0});
    std::vector<editor::replace::Match> matches;
    search.FindAll(plain.text, matches);
    end = 0;
    for (const auto& match : matches) {
      FUZZ_CHECK(match.begin >= end && match.begin <= match.end && match.end <= plain.text.size());
      end = match.end;
    }
    std::string replaced;
    std::vector<editor::replace::Match> written;
    search.ReplaceAll(plain.text, "[$0]", replaced, &written);
    // Each replacement lies where the text between the matches leaves it: the match
    // in brackets.
    FUZZ_CHECK(written.size() == matches.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      const std::string_view match = std::string_view(plain.text).substr(matches[i].begin, matches[i].end - matches[i].begin);
      FUZZ_CHECK(written[i].end <= replaced.size() &&
                 std::string_view(replaced).substr(written[i].begin, written[i].end - written[i].begin) ==
                     "[" + std::string(match) + "]");
    }
  } catch (const editor::replace::EPatternError&) {
  }
  return 0;
}
