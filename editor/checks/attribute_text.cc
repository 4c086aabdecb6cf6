/*
 * Turns the stored bytes of an attribute value into characters and, in the same pass, gathers the
 * faults and the flags the checks ask for. Runs of plain ASCII are copied by a tight loop driven
 * by a byte table; any other character is decoded singly, resolved if it starts a reference, and
 * handed to `push`. Both paths write through one output pointer and share the running notes on
 * blanks, percent signs and the first digit, some of which reach the result only at the end. A
 * fault never stops the read, so the checks get the whole text.
 */
#include "editor/checks/attribute_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdio>

#include "editor/checks/characters.h"
#include "text/utf8.h"

namespace editor::checks {
namespace {

// Standard UTF-8 decoding; the table holds nothing else, but anything that is no
// shortest-form sequence of a Unicode scalar value still reads as U+FFFD instead
// of reaching a message as invalid UTF-8.
char32_t NextChar(std::string_view bytes, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(bytes[pos++]);
  if (byte < 0x80) return byte;
  const std::size_t extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  // A stray continuation byte (0x80 to 0xBF) has `extra` 0 and ends here too. Only the lead byte
  // is consumed, so reading resumes at the byte after it.
  if (extra == 0 || byte > 0xF4 || pos + extra > bytes.size()) return U'\uFFFD';
  // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
  // E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t c = byte & (0x3F >> extra);
  for (std::size_t i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(bytes[pos]);
    // `pos` stays on the offending byte, which is then read as a character of its own and not
    // swallowed.
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (next & 0x3F);
    ++pos;
  }
  // Indexed by `extra`: a smaller value was written longer than needed, as C0 AF, which would
  // otherwise pass for "/".
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return U'\uFFFD';
  return c;
}

// Byte classes: kPlain for the bytes that stand for themselves (printable ASCII
// other than "&", "<" and '"'), and among them the two the checks look out for.
constexpr unsigned char kPlain = 1, kBlank = 2, kPercent = 4, kDigit = 8, kBracket = 64;
// The further classes are added to kPlain, not put in its place, so blanks, digits, brackets and
// "%" stay in the fast loop. Bytes left at 0 end it.
constexpr auto kClass = [] {
  std::array<unsigned char, 256> classes{};
  for (int byte = 0x20; byte < 0x7F; ++byte) classes[byte] = byte != '&' && byte != '<' && byte != '"' ? kPlain : 0;
  classes[' '] |= kBlank;
  classes['%'] |= kPercent;
  for (int byte = '0'; byte <= '9'; ++byte) classes[byte] |= kDigit;
  for (char bracket : {'(', ')', '[', ']', '{', '}'}) classes[static_cast<unsigned char>(bracket)] |= kBracket;
  return classes;
}();

// The subtraction is unsigned: a character below the range wraps to a huge number, so one
// comparison tests both ends.
bool IsDigitChar(char32_t c) { return c - U'0' < 10 || c - 0xFF10u < 10; }
bool IsBracketChar(char32_t c) {
  return c == U'(' || c == U')' || c == U'[' || c == U']' || c == U'{' || c == U'}' || c == 0xFF08 || c == 0xFF09 ||
         c == 0xFF3B || c == 0xFF3D || c == 0xFF5B || c == 0xFF5D;
}

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Refuses NUL, surrogates, U+FFFE, U+FFFF and the 0x110000 to which ReadCharRef caps numbers that
// are too large.
bool IsXmlChar(char32_t c) {
  return (c >= 0x1 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string Hex(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// Reads a character reference body ("#65", "#x41") into `c`; false when malformed.
bool ReadCharRef(std::string_view name, char32_t& c) {
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  std::size_t i = hex ? 2 : 1;
  // "#x" without a digit is malformed. A capital "X" fails in the loop, since it is no decimal
  // digit.
  if (i == name.size()) return false;
  std::uint64_t value = 0;
  for (; i < name.size(); ++i) {
    const char d = name[i];
    int digit;
    if (d >= '0' && d <= '9') digit = d - '0';
    else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
    else return false;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > 0x10FFFF) value = 0x110000;  // stays out of range, never overflows
  }
  c = static_cast<char32_t>(value);
  return true;
}

}  // namespace

// Surrogates and values past U+10FFFF become U+FFFD, so a message stays valid UTF-8.
std::string ToUtf8(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) text::AppendUtf8(out, c < 0x110000 && (c < 0xD800 || c > 0xDFFF) ? c : U'\uFFFD');
  return out;
}

// `chars` remains valid in the returned object: moving it hands over the heap buffer without
// changing its address.
AttributeText ReadAttributeText(std::string_view stored) {
  AttributeText result;
  ReadAttributeText(stored, result);
  return result;
}

void ReadAttributeText(std::string_view stored, AttributeText& result) {
  result.faults.clear();
  result.lineFeeds = result.carriageReturns = result.tabs = 0;
  result.hasPercent = result.hasAmpersand = result.hasCjk = result.hasDoubleBlank = false;
  result.hasBracket = result.hasBlank = false;
  std::size_t firstDigit = SIZE_MAX;
  // Every byte gives at most one character.
  if (result.capacity < stored.size()) {
    // At least doubling spares a new allocation for each slightly longer text: after 100, a text
    // of 101 gets room for 200. The old characters are not copied, because the read overwrites
    // them.
    result.capacity = std::max(stored.size(), 2 * result.capacity);
    result.storage = std::make_unique_for_overwrite<char32_t[]>(result.capacity);
  }
  char32_t* const begin = result.storage.get();
  char32_t* out = begin;
  unsigned doubled = 0, percent = 0;
  auto push = [&](char32_t c) {
    doubled |= (c == U' ') & (out != begin && out[-1] == U' ');
    // Beyond plain ASCII (taken in the loop below), digits and brackets are the
    // full-width ones and those written as references: rare, behind one test.
    if ((c >= 0xFF08 && c <= 0xFF5D) || c < 0x80) {
      // The index counts characters written, not stored bytes: in "Page &amp; 12" the first digit
      // is at 7, though its byte is at 11.
      if (firstDigit == SIZE_MAX && IsDigitChar(c)) firstDigit = static_cast<std::size_t>(out - begin);
      if (IsBracketChar(c)) result.hasBracket = true;
      if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r') result.hasBlank = true;
    } else if (c == 0x00A0 || c == 0x3000) {
      result.hasBlank = true;
    }
    *out++ = c;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(stored.data());
  std::size_t column = 0;
  for (std::size_t pos = 0; pos < stored.size();) {
    // Plain ASCII, by far the most of every text, goes straight through in one
    // loop without branches but its end.
    const std::size_t start = pos;
    char32_t* const runStart = out;
    // Carries a blank over from before the run, so a raw tab followed by a blank counts as
    // doubled.
    unsigned previous = out != begin && out[-1] == U' ' ? kBlank : 0u;
    unsigned flags = 0;
    while (pos < stored.size()) {
      const unsigned char byte = bytes[pos];
      const unsigned cls = kClass[byte];
      if (!(cls & kPlain)) break;
      flags |= cls | (cls & previous) << 4;  // a blank after a blank sets kBlank << 4
      previous = cls;
      *out++ = byte;
      ++pos;
    }
    percent |= flags & kPercent;
    doubled |= (flags >> 4) & kBlank;
    if (flags & kBracket) result.hasBracket = true;
    if (flags & kBlank) result.hasBlank = true;
    if ((flags & kDigit) && firstDigit == SIZE_MAX) {
      // Searches this run only, and at most once per text, as firstDigit is set from then on.
      firstDigit = static_cast<std::size_t>(std::find_if(runStart, out, IsDigitChar) - begin);
    }
    if (pos > start) {
      column += pos - start;
      // Back to the loop condition: the run may have ended the text, and NextChar needs a byte to
      // read.
      continue;
    }
    ++column;
    const char32_t c = NextChar(stored, pos);
    // U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters, so they fall through to the
    // control character fault below, as does 0x7F.
    if (c >= 0x80 && c != 0xFFFE && c != 0xFFFF) {
      if (IsCjk(c)) result.hasCjk = true;
      push(c);
    } else if (c == U'<') {
      result.faults.push_back({column, "a raw '<' makes the file malformed: write &lt;"});
      push(c);
    } else if (c == U'"') {
      result.faults.push_back({column, "a raw '\"' ends the attribute: write &quot;"});
      push(c);
    } else if (c == U'\t' || c == U'\n' || c == U'\r') {
      push(U' ');  // what the XML parser makes of it
    } else if (c != U'&') {
      result.faults.push_back({column, "the raw control character " + Hex(c) + " is no XML text"});
      push(c);
    } else {
      // A reference is "&", a name of ASCII letters and digits (or "#" and digits),
      // and ";": anything else makes the "&" a raw one.
      std::size_t nameEnd = pos;
      // The limit of 32 keeps a text full of raw "&" from being scanned to its end for each of
      // them.
      while (nameEnd < stored.size() && nameEnd - pos < 32 &&
             (IsAsciiLetterOrDigit(stored[nameEnd]) || (nameEnd == pos && stored[nameEnd] == '#'))) {
        ++nameEnd;
      }
      // An empty name stands for a missing ";" as well as for "&;": both are told as a raw "&".
      const std::string_view name = nameEnd < stored.size() && stored[nameEnd] == ';' ? stored.substr(pos, nameEnd - pos)
                                                                                      : std::string_view();
      char32_t decoded = 0;
      bool known = true;
      if (name == "amp") decoded = U'&';
      else if (name == "lt") decoded = U'<';
      else if (name == "gt") decoded = U'>';
      else if (name == "quot") decoded = U'"';
      else if (name == "apos") decoded = U'\'';
      else if (!name.empty() && name[0] == '#') {
        if (!ReadCharRef(name, decoded)) {
          result.faults.push_back({column, "'&" + std::string(name) + ";' is no character reference"});
          known = false;
        } else if (!IsXmlChar(decoded)) {
          result.faults.push_back({column, "'&" + std::string(name) + ";' refers to no XML character"});
          known = false;
        }
      } else {
        known = false;
        result.faults.push_back({column, !name.empty() ? "'&" + std::string(name) + ";' is no XML entity: write &amp;" +
                                                             std::string(name) + "; or a character reference"
                                                       : std::string("a raw '&' makes the file malformed: write &amp;")});
      }
      if (known) {
        // `pos` is already past the "&", so this skips the name and the ";". After a fault nothing
        // is skipped, and "&foo;" comes out as those five characters.
        pos += name.size() + 1;
        column += name.size() + 1;
      }
      const char32_t read = known ? decoded : c;
      // Only references and faulty "&" get here, so raw line breaks, already turned into blanks,
      // are not counted.
      if (read == U'\n') ++result.lineFeeds;
      else if (read == U'\r') ++result.carriageReturns;
      else if (read == U'\t') ++result.tabs;
      else if (read == U'&') result.hasAmpersand = true;
      else if (read == U'%') percent = 1;
      else if (IsCjk(read)) result.hasCjk = true;
      push(read);
    }
  }
  result.chars = std::u32string_view(begin, static_cast<std::size_t>(out - begin));
  result.hasPercent = percent != 0;
  result.hasDoubleBlank = doubled != 0;
  // Without a digit, SIZE_MAX becomes chars.size(), which is 0 for an empty text.
  result.firstDigit = std::min(firstDigit, result.chars.size());
}

}  // namespace editor::checks
