/*
 * Reads a text once from left to right and turns each well-formed specifier into the arguments it
 * takes, with the kind each must have. A running argument counter carries from one specifier to
 * the next, so what a specifier takes depends on the ones before it. Uses are added only once the
 * type letter is known; a "%" that leads to no type letter is recorded, the first one only, and
 * reading goes on.
 */
#include "editor/checks/format_string.h"

#include "editor/checks/attribute_text.h"

namespace editor::checks {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<ArgumentKind> KindOfType(char32_t type) {
  switch (type | 0x20) {  // either case
    case U'd':
    case U'u':
    case U'x':
      return ArgumentKind::Integer;
    case U'e':
    case U'f':
    case U'g':
    case U'n':
    case U'm':
      return ArgumentKind::Float;
    case U'p':
      return ArgumentKind::Pointer;
    case U's':
      return ArgumentKind::String;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string_view ArgumentKindName(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::Integer:
      return "an integer";
    case ArgumentKind::Float:
      return "a floating-point number";
    case ArgumentKind::Pointer:
      return "a pointer";
    case ArgumentKind::String:
      return "a string";
  }
  return "";
}

FormatSpecifiers ParseFormatSpecifiers(std::u32string_view text) {
  FormatSpecifiers result;
  ParseFormatSpecifiers(text, result);
  return result;
}

void ParseFormatSpecifiers(std::u32string_view text, FormatSpecifiers& result) {
  // A result used again must carry nothing over from the text before, so each of its fields is
  // reset here; clear() empties the list but keeps its memory.
  result.uses.clear();
  result.anyPercent = false;
  result.dynamicIndex = false;
  result.malformed.reset();
  std::size_t next = 0;  // the argument an unindexed specifier takes
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'%') continue;
    result.anyPercent = true;
    const std::size_t start = i++;
    // The loop's own ++i steps past the second "%", so "%%d" holds no specifier.
    if (i < text.size() && text[i] == U'%') continue;  // a percent sign
    // Reads i when called, not here: it must run while i stands on the type letter or the
    // character that failed. The min covers a text that ends too early.
    auto written = [&] { return ToUtf8(text.substr(start, std::min(i + 1, text.size()) - start)); };
    std::vector<std::size_t> stars;  // arguments taken by "*"
    // The part before ":" may be the index; it reads like a width until the colon.
    bool dynamic = false;
    std::optional<std::size_t> number;
    if (i < text.size() && text[i] == U'*') {
      dynamic = true;
      ++i;
    } else {
      std::size_t value = 0;
      bool any = false;
      while (i < text.size() && IsDigit(text[i])) {
        // The cap keeps a long run of digits from overflowing; 5000000 is read as 1048576.
        value = std::min<std::size_t>(value * 10 + (text[i] - U'0'), 1u << 20);
        any = true;
        ++i;
      }
      if (any) number = value;
    }
    bool widthRead = false;
    if (i < text.size() && text[i] == U':') {
      ++i;
      if (dynamic) {
        stars.push_back(next++);
        result.dynamicIndex = true;
      } else {
        // Later specifiers without an index count on from here: "%1:s %s" takes arguments 1 and 2.
        next = number.value_or(0);  // "%:d" is index 0
      }
    } else if (number || dynamic) {
      // No index: what was read is the width.
      if (dynamic) stars.push_back(next++);
      widthRead = true;
    }
    if (!widthRead) {
      if (i < text.size() && text[i] == U'-') ++i;
      if (i < text.size() && text[i] == U'*') {
        stars.push_back(next++);
        ++i;
      } else {
        while (i < text.size() && IsDigit(text[i])) ++i;
      }
    }
    if (i < text.size() && text[i] == U'.') {
      ++i;
      if (i < text.size() && text[i] == U'*') {
        stars.push_back(next++);
        ++i;
      } else {
        while (i < text.size() && IsDigit(text[i])) ++i;
      }
    }
    const std::optional<ArgumentKind> kind = i < text.size() ? KindOfType(text[i]) : std::nullopt;
    if (!kind) {
      if (!result.malformed) result.malformed = written();
      if (i >= text.size()) break;
      // In "% %d" the blank fails; stepping back lets the loop look at it again and then find
      // "%d".
      --i;  // the character that failed may start the next specifier
      continue;
    }
    const std::string specifier = written();
    // The stars come before the value: "%*.*f" gives integers for arguments 0 and 1, then a float
    // for 2.
    for (std::size_t star : stars) result.uses.push_back({star, ArgumentKind::Integer, specifier});
    result.uses.push_back({next++, *kind, specifier});
  }
}

}  // namespace editor::checks
