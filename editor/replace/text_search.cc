/*
 * Finds and replaces a pattern in UTF-8 text along one of two paths, chosen once in the
 * constructor: a case-sensitive literal uses plain string search and leaves compiled_ null, while
 * other non-empty patterns go through PCRE2. FindAll and ReplaceAll both take their matches from
 * EachMatch; Finds needs only the first. PCRE2 writes each match into the one block held by
 * Compiled, even in const methods, so a match must be used before the next search begins.
 */
#include "editor/replace/text_search.h"

// Must stand before pcre2.h, which maps its generic names to the 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <utility>

#include "text/utf8.h"

namespace editor::replace {
namespace {

// Enough for any pattern a translator writes; a pattern that needs more
// backtracks without end on that text.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::size_t kJitStackBytes = 4 << 20;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

// The 1-based character at byte `offset` of UTF-8 `text`.
std::size_t CharacterAt(std::string_view text, std::size_t offset) {
  // Counts the bytes before `offset` that begin a character; continuation bytes (10xxxxxx) add
  // nothing. In "é(" the byte offset 3, past the bracket, gives 3: 1 to begin with, 1 for é and 1
  // for the bracket.
  std::size_t characters = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) characters += (text[i] & 0xC0) != 0x80;
  return characters;
}

// PCRE2's form of a replacement: "$&" (the match, as other tools write it) as "$0".
std::string PcreReplacement(std::string_view replacement) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    out += replacement[i];
    if (replacement[i] != '$' || i + 1 == replacement.size()) continue;
    // The character after a dollar is consumed with it, so "$$&" stays an escaped dollar and a
    // plain "&" instead of being read as "$" and "$&".
    const char next = replacement[++i];
    out += next == '&' ? '0' : next;
  }
  return out;
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && (text[end] & 0xC0) == 0x80) ++end;
  return end - pos;
}

}  // namespace

// PCRE2's free functions do nothing on null, so a half-built object is released properly when the
// constructor throws.
struct TextSearch::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jitStack = nullptr;

  ~Compiled() {
    pcre2_jit_stack_free(jitStack);
    pcre2_match_context_free(context);
    pcre2_match_data_free(match);
    pcre2_code_free(code);
  }
};

TextSearch::TextSearch(SearchOptions options) : options_(std::move(options)) {
  if (!text::IsStrictUtf8(options_.pattern)) throw EPatternError("the search text is no valid UTF-8");
  if (options_.pattern.empty() || (!options_.regularExpression && options_.matchCase)) return;
  auto compiled = std::make_unique<Compiled>();
  // PCRE2 refuses UCP beside LITERAL, hence one or the other. A literal gets here only for its
  // caseless comparison: "a.c" then finds "A.C" but not "abc".
  std::uint32_t flags = PCRE2_UTF | (options_.regularExpression ? PCRE2_UCP : PCRE2_LITERAL);
  if (!options_.matchCase) flags |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(options_.pattern.data()), options_.pattern.size(), flags,
                                 &error, &offset, nullptr);
  if (!compiled->code) {
    throw EPatternError("the regular expression \"" + options_.pattern + "\" is wrong at character " +
                        std::to_string(CharacterAt(options_.pattern, offset)) + ": " + ErrorText(error));
  }
  compiled->match = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
  compiled->context = pcre2_match_context_create(nullptr);
  if (!compiled->match || !compiled->context) throw std::bad_alloc();
  pcre2_set_match_limit(compiled->context, kMatchLimit);
  // Machine code where the system allows it; the interpreter otherwise.
  if (pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0) {
    // Grows from 32 KiB up to kJitStackBytes; a match that needs more ends with
    // PCRE2_ERROR_JIT_STACKLIMIT. If it cannot be created, machine code runs on its small default
    // stack.
    compiled->jitStack = pcre2_jit_stack_create(32 << 10, kJitStackBytes, nullptr);
    if (compiled->jitStack) pcre2_jit_stack_assign(compiled->context, nullptr, compiled->jitStack);
  }
  compiled_ = std::move(compiled);
}

TextSearch::~TextSearch() = default;
TextSearch::TextSearch(TextSearch&&) noexcept = default;
TextSearch& TextSearch::operator=(TextSearch&&) noexcept = default;

// `found` runs before the next pcre2_match and must leave the match block unchanged: the ovector
// is read again after it to decide where the search goes on.
template <typename Found>
void TextSearch::EachMatch(std::string_view text, Found&& found) const {
  if (options_.pattern.empty()) return;
  if (!compiled_) {
    const std::string_view pattern = options_.pattern;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + pattern.size())) {
      found(Match{at, at + pattern.size()});
    }
    return;
  }
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::size_t start = 0;
  std::uint32_t retry = 0;  // after an empty match: a non-empty one at the same place
  // The `<=` lets an empty match at the very end count. "x*" on "axb" gives 0-0, 1-2, 2-2 and 3-3:
  // after each empty match the anchored retry fails, and the search moves one character on or
  // ends.
  while (start <= text.size()) {
    const int rc = pcre2_match(compiled_->code, subject, text.size(), start, retry, compiled_->match, compiled_->context);
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (!retry || start >= text.size()) return;
      // A whole character, because PCRE2 in UTF mode rejects a start inside one.
      start += CharLength(text, start);
      retry = 0;
      continue;
    }
    if (rc < 0) {
      throw EPatternError(rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT
                              ? "the regular expression \"" + options_.pattern +
                                    "\" backtracks without end on a text: make it more definite"
                              : "the regular expression \"" + options_.pattern + "\" failed: " + ErrorText(rc));
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled_->match);
    // "(?=ab\K)" on "ab" would give begin 2 and end 0; going on from that end would find the same
    // match for ever.
    if (ovector[1] < ovector[0]) throw EPatternError("\\K in a lookaround is not supported in a search");
    found(Match{ovector[0], ovector[1]});
    retry = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    start = ovector[1];
  }
}

void TextSearch::FindAll(std::string_view text, std::vector<Match>& into) const {
  into.clear();
  EachMatch(text, [&](Match match) { into.push_back(match); });
}

bool TextSearch::Finds(std::string_view text) const {
  if (options_.pattern.empty()) return false;
  if (!compiled_) return text.find(options_.pattern) != std::string_view::npos;
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                             compiled_->match, compiled_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    std::vector<Match> ignored;
    FindAll(text, ignored);  // throws the error as the search would
  }
  return true;
}

// `text` and `replacement` must not view into `out`, which is cleared first. `copied` is the end
// of the last match: replacing "-" by "--" in "a-b-c" appends "a", "--", "b", "--" and then the
// tail "c", with 1-3 and 4-6 in `written`.
std::size_t TextSearch::ReplaceAll(std::string_view text, std::string_view replacement, std::string& out,
                                   std::vector<Match>* written) const {
  out.clear();
  if (written) written->clear();
  std::size_t count = 0, copied = 0;
  std::string filled;
  const std::string pcreReplacement =
      options_.regularExpression && replacement.find("$&") != std::string_view::npos ? PcreReplacement(replacement)
                                                                                     : std::string();
  if (!pcreReplacement.empty()) replacement = pcreReplacement;
  EachMatch(text, [&](Match match) {
    out.append(text, copied, match.begin - copied);
    copied = match.end;
    ++count;
    const std::size_t from = out.size();
    if (!options_.regularExpression) {
      out.append(replacement);
      if (written) written->push_back({from, out.size()});
      return;
    }
    // PCRE2 fills the replacement in from the match just made.
    constexpr std::uint32_t kFlags = PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                                     PCRE2_SUBSTITUTE_EXTENDED | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    filled.resize(std::max<std::size_t>(filled.size(), replacement.size() * 2 + 64));
    for (;;) {
      // Goes in as the room available and comes back as the bytes written or, on NOMEMORY, as the
      // room needed, so the next round fits.
      PCRE2_SIZE length = filled.size();
      const int rc = pcre2_substitute(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, kFlags,
                                      compiled_->match, compiled_->context,
                                      reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                                      reinterpret_cast<PCRE2_UCHAR*>(filled.data()), &length);
      if (rc == PCRE2_ERROR_NOMEMORY) {
        filled.resize(length + 1);
        continue;
      }
      // Noticed only at a match: "$1" for "(a)|b" fails where "b" matched, as group 1 is unset
      // there.
      if (rc < 0) throw EPatternError("the replacement \"" + std::string(replacement) + "\" cannot be filled in: " + ErrorText(rc));
      out.append(filled, 0, length);
      if (written) written->push_back({from, out.size()});
      break;
    }
  });
  out.append(text.substr(copied));
  return count;
}

}  // namespace editor::replace
