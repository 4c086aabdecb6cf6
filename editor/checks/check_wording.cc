// The wording checks, read in one pass over each text, as they run on every row:
//   numbers           the translation keeps the original's numbers ("Page 1 of 10"),
//                     in any order, full-width digits as their equals; the digits of
//                     Format items ("%0:s", "%5d") are no numbers. A number only the
//                     translation has is often right (Japanese writes "one file" as
//                     "1つ"): only numbers lost or changed are reported.
//   doubled-word      a word twice in a row with blanks between ("the the"), letter
//                     case aside, where the original doubles none ("Bye bye")
//   brackets          ( ) [ ] { } pair up in the translation when they do in the
//                     original, "（）［］｛｝" as their equals (a "（" may close with ")");
//                     the "(&X)" accelerator form is the accelerator's; brackets a
//                     translation adds in pairs are its own style
//   half-width-colon  a Chinese or Japanese translation ends with ":" where "：" is
//                     wanted, unless its original, Chinese or Japanese, does too
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor/checks/characters.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

constexpr bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsFullWidthDigit(char32_t c) { return c >= 0xFF10 && c <= 0xFF19; }
char32_t Folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

bool SameWord(std::u32string_view a, std::u32string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char32_t x, char32_t y) { return Folded(x) == Folded(y); });
}

// The numbers of a text, as one pass finds them.
struct Scan {
  static constexpr std::size_t kNumbersKept = 8;
  // The first numbers as written: where they start and how long they are. Left
  // unwritten beyond numberCount, as clearing them costs more than the scan.
  struct Number {
    std::uint32_t begin, length;
  };
  Number numbers[kNumbersKept];
  std::size_t numberCount = 0;
  bool fullWidthDigits = false;  // numbers then compare by their values (NumbersOf)

  std::u32string_view NumberIn(std::u32string_view chars, std::size_t k) const {
    return chars.substr(numbers[k].begin, numbers[k].length);
  }
};

// Where the Format items stand: each specifier found at a "%" in turn.
class FormatItems {
 public:
  explicit FormatItems(const FormatSpecifiers& format) : format_(format) {}
  // The length of the next item when it starts at `at`, else 0.
  std::size_t At(std::u32string_view chars, std::size_t at) {
    for (std::size_t k = next_; k < format_.uses.size(); ++k) {
      const std::string& specifier = format_.uses[k].specifier;
      if (chars.size() - at >= specifier.size() &&
          std::equal(specifier.begin(), specifier.end(), chars.begin() + static_cast<std::ptrdiff_t>(at),
                     [](char a, char32_t b) { return static_cast<unsigned char>(a) == b; })) {
        next_ = k + 1;
        return specifier.size();
      }
    }
    return 0;
  }

 private:
  const FormatSpecifiers& format_;
  std::size_t next_ = 0;
};

char32_t HalfWidth(char32_t c) {
  switch (c) {
    case 0xFF08: return U'(';
    case 0xFF09: return U')';
    case 0xFF3B: return U'[';
    case 0xFF3D: return U']';
    case 0xFF5B: return U'{';
    case 0xFF5D: return U'}';
    default: return c;
  }
}

// IsBlank, with one test for the letters and digits that most characters are.
bool IsBlankChar(char32_t c) {
  if (c > U' ') return c == 0x00A0 || c == 0x3000;
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c | 0x20) - U'a' < 26 || c - U'0' < 10;
  if (c >= 0x3000 && c < 0xA000) return false;  // CJK punctuation, kana, ideographs: the most met
  if (c >= 0x400 && c < 0x530) return true;     // Cyrillic
  return IsLetterOrDigit(c) && !IsCjk(c);
}

// The first word of `chars` that follows itself with only blanks between, letter
// case aside; empty for none. Chinese and Japanese characters are no such words
// ("谢谢" is right).
std::u32string_view DoubledWord(std::u32string_view chars) {
  const std::size_t n = chars.size();
  std::u32string_view previous;  // the word before, when only blanks followed it
  for (std::size_t i = 0; i < n;) {
    if (!IsWordChar(chars[i])) {
      previous = {};
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < n && IsWordChar(chars[i])) ++i;
    const std::u32string_view word = chars.substr(start, i - start);
    if (!previous.empty() && IsLetter(word.front()) && SameWord(word, previous)) return word;
    std::size_t after = i;
    while (after < n && IsBlankChar(chars[after])) ++after;
    previous = after > i ? word : std::u32string_view();
    i = after;
  }
  return {};
}

bool EndsWithColon(std::u32string_view chars) {
  std::size_t end = chars.size();
  while (end > 0 && IsBlank(chars[end - 1])) --end;
  return end > 0 && chars[end - 1] == U':';
}

// The next character at or after `from` that is a digit (either width) or a
// "%", four at a time where the processor allows; chars.size() for none.
std::size_t NextOfInterest(std::u32string_view chars, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i zero = _mm_set1_epi32(U'0'), wideZero = _mm_set1_epi32(0xFF10), percent = _mm_set1_epi32(U'%');
  const __m128i ten = _mm_set1_epi32(static_cast<int>(10u ^ 0x80000000u));
  for (; i + 4 <= chars.size(); i += 4) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars.data() + i));
    // (c - base) < 10 unsigned, as a signed compare of the values flipped.
    const __m128i digit = _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(block, zero), flip), ten);
    const __m128i wide = _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(block, wideZero), flip), ten);
    const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_or_si128(digit, wide), _mm_cmpeq_epi32(block, percent))));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c - U'0' < 10 || c - 0xFF10u < 10 || c == U'%') return i;
  }
  return chars.size();
}

// The numbers of a text: its digits found four characters at a time.
Scan ScanNumbers(const AttributeText& text, const FormatSpecifiers& format) {
  Scan scan;
  const std::u32string_view chars = text.chars;
  // Format items may hold digits: with a "%" the scan starts at the start.
  const std::size_t from = text.hasPercent ? 0 : text.firstDigit;
  FormatItems items(format);
  const auto add = [&](std::size_t start, std::size_t end) {
    if (scan.numberCount < Scan::kNumbersKept) {
      scan.numbers[scan.numberCount] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
    }
    ++scan.numberCount;
  };
  for (std::size_t i = NextOfInterest(chars, from); i < chars.size(); i = NextOfInterest(chars, i)) {
    if (chars[i] == U'%') {
      const std::size_t length = format.uses.empty() ? 0 : items.At(chars, i);
      i += length ? length : 1;
      continue;
    }
    const std::size_t start = i;
    while (i < chars.size() && (chars[i] - U'0' < 10 || chars[i] - 0xFF10u < 10)) {
      if (!IsAsciiDigit(chars[i])) scan.fullWidthDigits = true;
      ++i;
    }
    add(start, i);
  }
  return scan;
}

// Every number of a text by its digits, full-width ones half-width, sorted: for
// the few texts whose numbers do not simply stand in the same order.
std::vector<std::u32string> NumbersOf(std::u32string_view chars, const FormatSpecifiers& format) {
  std::vector<std::u32string> numbers;
  FormatItems items(format);
  std::u32string number;
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    if (i < chars.size() && chars[i] == U'%' && !format.uses.empty()) {
      if (const std::size_t length = items.At(chars, i)) {
        if (!number.empty()) numbers.push_back(std::exchange(number, {}));
        i += length - 1;
        continue;
      }
    }
    const char32_t c = i < chars.size() ? chars[i] : U' ';
    if (IsAsciiDigit(c) || IsFullWidthDigit(c)) {
      number += IsAsciiDigit(c) ? c : c - 0xFF10 + U'0';
    } else if (!number.empty()) {
      numbers.push_back(std::exchange(number, {}));
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

template <typename Numbers>
std::string Listed(const Numbers& numbers) {
  std::string out;
  for (const auto& number : numbers) out += (out.empty() ? "" : ", ") + ToUtf8(number);
  return out;
}

// What of `original` (sorted) `translated` (sorted) lacks, and what it has instead.
template <typename Numbers>
void ReportLost(const Numbers& original, const Numbers& translated, Findings& findings) {
  Numbers lost, added;
  std::set_difference(original.begin(), original.end(), translated.begin(), translated.end(), std::back_inserter(lost));
  if (lost.empty()) return;
  std::set_difference(translated.begin(), translated.end(), original.begin(), original.end(), std::back_inserter(added));
  std::string message = "the translation lacks the original's " + Listed(lost);
  if (!added.empty()) message += " (it has " + Listed(added) + " instead)";
  findings.push_back({CheckKind::Numbers, Severity::Warning, std::move(message)});
}

void CheckNumbers(const ReadPair& pair, const Scan& original, const Scan& translated, Findings& findings) {
  if (original.numberCount == 0) return;
  const bool simple = original.numberCount <= Scan::kNumbersKept && translated.numberCount <= Scan::kNumbersKept &&
                      !original.fullWidthDigits && !translated.fullWidthDigits;
  if (!simple) {
    ReportLost(NumbersOf(pair.original.chars, pair.originalFormat),
               NumbersOf(pair.translated.chars, pair.translatedFormat), findings);
    return;
  }
  // Most translations keep the numbers in their order, perhaps with others between.
  const std::u32string_view a = pair.original.chars, b = pair.translated.chars;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < translated.numberCount && kept < original.numberCount; ++k) {
    if (translated.NumberIn(b, k) == original.NumberIn(a, kept)) ++kept;
  }
  if (kept == original.numberCount) return;
  const auto sorted = [](const Scan& scan, std::u32string_view chars) {
    std::vector<std::u32string_view> numbers;
    for (std::size_t k = 0; k < scan.numberCount; ++k) numbers.push_back(scan.NumberIn(chars, k));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  };
  ReportLost(sorted(original, a), sorted(translated, b), findings);
}

// What is wrong with the brackets of `chars`: empty when they pair up.
std::string BracketFault(std::u32string_view chars) {
  static constexpr std::array<std::pair<char32_t, char32_t>, 3> kPairs = {{{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}}};
  std::u32string open;  // the brackets not closed yet, innermost last
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = HalfWidth(chars[i]);
    // "(&X)": an accelerator in the form Chinese and Japanese texts give it.
    if (c == U'(' && i + 3 < chars.size() && chars[i + 1] == U'&' && chars[i + 2] != U'&' &&
        HalfWidth(chars[i + 3]) == U')') {
      i += 3;
      continue;
    }
    for (const auto& [opening, closing] : kPairs) {
      if (c == opening) open.push_back(opening);
      if (c != closing) continue;
      if (open.empty() || open.back() != opening) {
        return std::string("a '") + static_cast<char>(closing) + "' closes no '" + static_cast<char>(opening) + "'";
      }
      open.pop_back();
    }
  }
  if (!open.empty()) return std::string("a '") + static_cast<char>(open.back()) + "' is never closed";
  return {};
}

}  // namespace

void CheckWording(const ReadPair& pair, Findings& findings) {
  if (pair.original.firstDigit < pair.original.chars.size()) {
    CheckNumbers(pair, ScanNumbers(pair.original, pair.originalFormat),
                 ScanNumbers(pair.translated, pair.translatedFormat), findings);
  }
  const std::u32string_view doubled = pair.translated.hasBlank ? DoubledWord(pair.translated.chars) : std::u32string_view();
  if (!doubled.empty() && DoubledWord(pair.original.chars).empty()) {
    findings.push_back({CheckKind::DoubledWord, Severity::Warning, "the word \"" + ToUtf8(doubled) + "\" is doubled"});
  }
  if (pair.translated.hasBracket) {
    const std::string fault = BracketFault(pair.translated.chars);
    if (!fault.empty() && BracketFault(pair.original.chars).empty()) {
      findings.push_back({CheckKind::Brackets, Severity::Warning, "the brackets do not pair up: " + fault});
    }
  }
  if (pair.cjk && EndsWithColon(pair.translated.chars) &&
      !(pair.original.hasCjk && EndsWithColon(pair.original.chars))) {
    findings.push_back({CheckKind::HalfWidthColon, Severity::Warning,
                        "the Chinese or Japanese text ends with the half-width ':'; write the full-width '：'"});
  }
}

}  // namespace editor::checks
