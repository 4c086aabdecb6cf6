// The search and its replacements in plain texts: as typed or as a regular
// expression, with or without letter case, in every script; patterns that fail.
#include "editor/replace/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor::replace {
namespace {

// One TextSearch per case is asked for the same pattern through ReplaceAll, Finds and FindAll, and
// the three answers have to agree. The last loop walks matches and replacements side by side,
// which proves the reported places right and not only the final text.
TEST(TextSearch, ReplacesAsTheOptionsSay) {
  const struct {
    const char* pattern;
    bool regex, matchCase;
    const char* text;
    const char* replacement;
    const char* replaced;
    // Number of replacements. It doubles as the expectation for Finds: 0 means not found, so the
    // empty pattern finds nothing, while "x*" in "abc" counts 4 empty matches, at 0, 1, 2 and 3.
    std::size_t count;
  } cases[] = {
      {"file", false, false, "File, FILE, profile", "doc", "doc, doc, prodoc", 3},
      {"file", false, true, "File, FILE, profile", "doc", "File, FILE, prodoc", 1},
      {"a.b", false, false, "axb a.b", "$1", "axb $1", 1},                  // typed text: no specials
      {"\xC3\x84NDERN", false, false, "\xC3\xA4ndern", "x", "x", 1},       // ÄNDERN finds ändern
      {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", false, false, "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB!", "F", "F!", 1},  // Файл, файл
      {"\xF0\x9F\x98\x80", false, true, "a\xF0\x9F\x98\x80" "b", "!", "a!b", 1},  // outside the BMP
      {"(\\w+)@(\\w+)", true, true, "me@host", "$2 of $1", "host of me", 1},
      {"\\bdatei\\b", true, false, "Datei, Dateien, DATEI", "Akte", "Akte, Dateien, Akte", 2},
      {"\\w+", true, true, "\xC3\xBC" "ber \xE4\xB8\xAD\xE6\x96\x87", "<$&>", "<\xC3\xBC" "ber> <\xE4\xB8\xAD\xE6\x96\x87>", 2},
      {"x*", true, true, "abc", "-", "-a-b-c-", 4},
      {"\\. ", true, true, "One. Two.", ".\\n", "One.\nTwo.", 1},
      {"(?<word>\\w+)", true, true, "ab", "${word}${word}", "abab", 1},
      {"\\$", true, true, "5$", "$$ USD", "5$ USD", 1},
      {"x", true, true, "abc", "y", "abc", 0},
      {"", false, false, "abc", "y", "abc", 0},
  };
  for (const auto& c : cases) {
    TextSearch search({c.pattern, c.regex, c.matchCase});
    std::string out;
    std::vector<Match> written;
    EXPECT_EQ(search.ReplaceAll(c.text, c.replacement, out, &written), c.count) << c.pattern << " in " << c.text;
    EXPECT_EQ(out, c.replaced) << c.pattern << " in " << c.text;
    EXPECT_EQ(search.Finds(c.text), c.count > 0) << c.pattern;
    // Where the replacements lie: the text between them is the text between the matches.
    std::vector<Match> matches;
    search.FindAll(c.text, matches);
    // Has to stop the test on a difference, because the loop below indexes both vectors with the
    // same i.
    ASSERT_EQ(written.size(), matches.size()) << c.pattern;
    const std::string_view text = c.text, result = out;
    std::size_t inText = 0, inOut = 0;
    // Runs one step past the last match to compare the tail as well. For "a.b" in "axb a.b" the
    // match is 4 to 7 and the replacement "$1" is 4 to 6: step 0 compares "axb " with "axb ", step
    // 1 the empty tails.
    for (std::size_t i = 0; i <= matches.size(); ++i) {
      const std::size_t textEnd = i < matches.size() ? matches[i].begin : text.size();
      const std::size_t outEnd = i < written.size() ? written[i].begin : result.size();
      EXPECT_EQ(result.substr(inOut, outEnd - inOut), text.substr(inText, textEnd - inText)) << c.pattern;
      if (i < matches.size()) {
        inText = matches[i].end;
        inOut = written[i].end;
      }
    }
  }
}

TEST(TextSearch, FindsEveryMatchWithItsPlace) {
  std::vector<Match> matches;
  // The same vector goes into all three calls, so FindAll has to drop earlier results instead of
  // appending. Places are half-open: "Ab" at 1 to 3, and 4 to 6 may touch 6 to 8.
  TextSearch({"ab", false, false}).FindAll("xAbyabAB", matches);
  EXPECT_EQ(matches, (std::vector<Match>{{1, 3}, {4, 6}, {6, 8}}));
  TextSearch({"aa", false, true}).FindAll("aaaa a", matches);
  EXPECT_EQ(matches, (std::vector<Match>{{0, 2}, {2, 4}}));  // none overlapping
  // At 0 there is no b, which gives an empty match; then "bb" is taken whole, and the end of the
  // text gives one more empty match.
  TextSearch({"b*", true, true}).FindAll("abb", matches);
  EXPECT_EQ(matches, (std::vector<Match>{{0, 0}, {1, 3}, {3, 3}}));
}

TEST(TextSearch, PatternsThatCannotWorkFailWithAClearMessage) {
  const struct {
    const char* pattern;
    bool regex;
    const char* replacement;
    const char* text;
    const char* message;
  } cases[] = {
      {"(unclosed", true, "", "", "is wrong at character 10: missing closing parenthesis"},
      {"a[b", true, "", "", "is wrong at character 4"},
      {"\xFF", false, "", "", "the search text is no valid UTF-8"},
      {"(a)", true, "$9", "a", "cannot be filled in: unknown substring"},
      {"(a)", true, "\\", "a", "cannot be filled in"},
      // Backtracks for ever without a limit: stops instead of hanging.
      {"(a+)+$", true, "", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "backtracks without end"},
  };
  for (const auto& c : cases) {
    try {
      // Construction and replacement share one try block, since a case may fail in either step.
      TextSearch search({c.pattern, c.regex, true});
      std::string out;
      search.ReplaceAll(c.text, c.replacement, out);
      // Without this a pattern that throws nothing would pass unnoticed.
      ADD_FAILURE() << c.pattern << " did not fail";
    } catch (const EPatternError& failure) {
      // Looks for a fragment only, so the wording around it may change freely.
      EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
      EXPECT_STREQ(failure.KindName(), "EPatternError");
    }
  }
}

}  // namespace
}  // namespace editor::replace
