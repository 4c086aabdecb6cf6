// What search and replace looks for in a plain text (UTF-8, as plain_text.h reads
// stored texts): a text as typed, or a regular expression, with or without regard
// to letter case, and what a match is replaced with.
//
// Regular expressions are PCRE2's, in UTF mode with Unicode properties (\w, \b
// and letter case know every script), and are compiled to machine code: a
// translator's patterns run over a million strings in a blink, where std::regex
// would take minutes, knows no UTF-8 and can overflow the stack on a long text.
// A pattern that backtracks without end on a text stops at a limit and fails with
// EPatternError instead of hanging. In a replacement, $1, ${name}, $& (the match)
// and $$ stand for groups, the match and a dollar; \n, \t and \\ for a line break,
// a tab and a backslash; \u \l \U \L \E change letter case. A text search's
// replacement is taken as typed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failures.h"

namespace editor::replace {

// A pattern that does not compile, a replacement that refers to no group, or a
// match that hit the backtracking limit: the message says which and where.
class EPatternError : public platform::Exception {
 public:
  using Exception::Exception;
  const char* KindName() const noexcept override { return "EPatternError"; }
};

struct SearchOptions {
  std::string pattern;       // UTF-8; empty finds nothing
  bool regularExpression = false;
  bool matchCase = false;
};

struct Match {
  std::size_t begin, end;  // byte offsets in the plain text
  bool operator==(const Match&) const = default;
};

// Used by one thread at a time (it keeps its match room); each worker of a pass
// over many texts makes its own.
class TextSearch {
 public:
  // Compiles the pattern; EPatternError when it does not compile (also for a
  // pattern that is no valid UTF-8).
  explicit TextSearch(SearchOptions options);
  ~TextSearch();
  TextSearch(TextSearch&&) noexcept;
  TextSearch& operator=(TextSearch&&) noexcept;

  const SearchOptions& Options() const { return options_; }

  // Every match in `text`, from the start, none overlapping; an empty match
  // (a regular expression such as "x*") counts where nothing else matches and the
  // search goes on a character further. `into` is replaced.
  void FindAll(std::string_view text, std::vector<Match>& into) const;
  bool Finds(std::string_view text) const;

  // `text` with every match replaced; the number of replacements. `out` is
  // replaced; `written`, when given, receives where each replacement lies in `out`.
  // EPatternError for a replacement the pattern cannot fill.
  std::size_t ReplaceAll(std::string_view text, std::string_view replacement, std::string& out,
                         std::vector<Match>* written = nullptr) const;

 private:
  struct Compiled;
  // Calls `found` for each match while the match room holds it.
  template <typename Found>
  void EachMatch(std::string_view text, Found&& found) const;

  SearchOptions options_;
  std::unique_ptr<Compiled> compiled_;  // none for a text searched with its letter case
};

}  // namespace editor::replace
