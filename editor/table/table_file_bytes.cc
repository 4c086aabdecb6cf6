/*
 * Finds out how a table file's bytes are encoded, turns them into UTF-8 and looks for content that
 * cannot be held. Detection looks at the head, then UTF-16 goes through a decoder that accepts the
 * text in parts, and other declared encodings go through iconv. Separate checks find the first
 * invalid UTF-8 byte and the first numeric reference to an impossible character, and two helpers
 * tidy binary hex values and stand in for NUL bytes. Faults are returned as an offset with a
 * message rather than thrown.
 */
#include "editor/table/table_file_bytes.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace editor {
namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAsciiName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

std::string Hex(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
}

// The value of the encoding pseudo-attribute of an XML declaration at the start of
// `head`, or nullopt.
std::optional<std::string> DeclaredEncoding(std::string_view head) {
  // The blank after "<?xml" matters: without that test "<?xml-stylesheet" would pass for a
  // declaration.
  if (!head.starts_with("<?xml") || head.size() < 6 || !(head[5] == ' ' || head[5] == '\t' || head[5] == '\r' ||
                                                         head[5] == '\n')) {
    return std::nullopt;
  }
  std::size_t end = head.find("?>");
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view declaration = head.substr(0, end);
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t p = at + 8;
  auto skipBlanks = [&] {
    while (p < declaration.size() && (declaration[p] == ' ' || declaration[p] == '\t' || declaration[p] == '\r' ||
                                      declaration[p] == '\n')) {
      ++p;
    }
  };
  skipBlanks();
  if (p >= declaration.size() || declaration[p] != '=') return std::nullopt;
  ++p;
  skipBlanks();
  if (p >= declaration.size() || (declaration[p] != '\'' && declaration[p] != '"')) return std::nullopt;
  // Looks for the same quote that opened the value, so the other kind may occur inside it.
  std::size_t close = declaration.find(declaration[p], p + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(declaration.substr(p + 1, close - p - 1));
}

// Callers rely on the sign: above 0 is the length of a whole sequence, 0 means invalid, and below
// 0 means the bytes end before the sequence does.
int SequenceLength(const unsigned char* p, std::size_t n) {
  return text::StrictUtf8SequenceLength(std::string_view(reinterpret_cast<const char*>(p), n));
}

ByteFault InvalidByte(std::size_t offset, unsigned char byte) {
  return {offset, "the byte " + Hex(byte) + " is not valid UTF-8"};
}

// Calls `reference(offset, code)` for each numeric character reference outside
// comments, CDATA sections and processing instructions, `code` being nullopt for
// one that names no code point; stops when it returns false.
template <typename OnReference>
void ForEachNumericReference(std::string_view text, OnReference reference) {
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t at = text.find_first_of("&<", p);
    if (at == std::string_view::npos) return;
    if (text[at] == '<') {
      std::string_view end;
      if (text.substr(at, 4) == "<!--") {
        end = "-->";
      } else if (text.substr(at, 9) == "<![CDATA[") {
        end = "]]>";
      } else if (text.substr(at, 2) == "<?") {
        end = "?>";
      }
      if (end.empty()) {
        // An ordinary tag is not skipped, only its "<", so references in attribute values are
        // found as well.
        p = at + 1;
        continue;
      }
      std::size_t close = text.find(end, at + 2);
      if (close == std::string_view::npos) return;
      p = close + end.size();
      continue;
    }
    p = at + 1;
    if (p >= text.size() || text[p] != '#') continue;
    std::size_t semicolon = text.find(';', p);
    if (semicolon == std::string_view::npos) return;
    std::string_view digits = text.substr(p + 1, semicolon - p - 1);
    // Only a small x marks hexadecimal, as in XML; "&#X41;" is read as decimal, fails to parse and
    // is reported without a code.
    bool hex = !digits.empty() && (digits[0] == 'x');
    if (hex) digits.remove_prefix(1);
    std::optional<std::uint32_t> code;
    // Leading zeros are legal; a value too long for 32 bits names no code point.
    std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
    // For "&#x0041;" two zeros are dropped and "41" is left, giving 65. Up to eight remaining
    // digits fit 32 bits in either base.
    std::string_view significant = digits.substr(zeros);
    std::uint32_t value = 0;
    if (!digits.empty() && significant.size() <= 8) {
      auto [end, error] =
          std::from_chars(significant.data(), significant.data() + significant.size(), value, hex ? 16 : 10);
      // All digits were zeros. This has to be asked before `error`, because from_chars reports a
      // failure for an empty range.
      if (significant.empty()) {
        code = 0;
      } else if (error == std::errc() && end == significant.data() + significant.size()) {
        code = value;
      }
    } else if (!digits.empty()) {
      // Lies above 0x10FFFF, so FirstBadReference refuses it like any other number out of range.
      code = 0xFFFFFFFFu;
    }
    if (!reference(at, code)) return;
    p = semicolon + 1;
  }
}

}  // namespace

// Byte order marks are tried first, and their length is returned so that the caller can skip them.
// Without one, a "<" with a zero byte beside it shows UTF-16 and its byte order. Only then can the
// declaration be read as plain bytes; a missing one, or one naming UTF-8, gives the default form.
DetectedForm DetectTextForm(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return {TextForm::Utf8, 3, {}};
  if (head.starts_with("\xFF\xFE")) return {TextForm::Utf16Little, 2, {}};
  if (head.starts_with("\xFE\xFF")) return {TextForm::Utf16Big, 2, {}};
  if (head.size() >= 2 && head[0] == '<' && head[1] == '\0') return {TextForm::Utf16Little, 0, {}};
  if (head.size() >= 2 && head[0] == '\0' && head[1] == '<') return {TextForm::Utf16Big, 0, {}};
  std::optional<std::string> declared = DeclaredEncoding(head);
  if (!declared || SameAsciiName(*declared, "UTF-8") || SameAsciiName(*declared, "UTF8")) return {};
  return {TextForm::Declared, 0, *declared};
}

// Parts may be split anywhere. What cannot be decoded yet, up to three bytes (a high surrogate and
// half a unit), waits in carry_ and is put before the next part. After a fault further parts are
// ignored.
void Utf16Decoder::Feed(std::string_view bytes, std::string& out) {
  if (fault_) return;
  std::string joined;
  if (!carry_.empty()) {
    // `bytes` is made to view `joined`, which is therefore declared outside this block to outlive
    // the loop.
    joined = carry_ + std::string(bytes);
    carry_.clear();
    bytes = joined;
  }
  std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian_ ? 1 : 0)]);
    auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian_ ? 0 : 1)]);
    return static_cast<char32_t>(lo | (hi << 8));
  };
  std::size_t i = 0;
  for (; i < units; ++i) {
    char32_t c = unit(i);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Leaves `i` on the surrogate, so that it is carried over below rather than reported as
      // lone.
      if (i + 1 == units) break;  // its pair may come with the next part
      char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half brings ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of `i` passes the second half.
        text::AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // The offset is a place in the UTF-8 written so far, not in the UTF-16 input.
      fault_ = ByteFault{out.size(), "a lone UTF-16 surrogate is not a character"};
      return;
    }
    text::AppendUtf8(out, c);
  }
  carry_.assign(bytes.substr(2 * i));
}

// To be called after the last part: only then is a leftover known to be a fault. An odd number of
// bytes means half a unit; an even number means a high surrogate whose pair never came.
void Utf16Decoder::Finish(std::string& out) {
  if (fault_ || carry_.empty()) return;
  fault_ = ByteFault{out.size(), carry_.size() % 2 != 0 ? "the UTF-16 text ends in half a character"
                                                        : "a lone UTF-16 surrogate is not a character"};
  carry_.clear();
}

std::optional<ByteFault> Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
  out.clear();
  // Room for ASCII text, one byte for every two, and some to spare: 800 bytes reserve 500. Text
  // needing more makes the string grow.
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  Utf16Decoder decoder(bigEndian);
  decoder.Feed(bytes, out);
  decoder.Finish(out);
  return decoder.Fault();
}

// `out` keeps what was converted before a fault, and the fault's offset is the length of that
// output.
std::optional<ByteFault> DecodeToUtf8(std::string_view bytes, const std::string& encoding, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return ByteFault{0, "the declared encoding '" + encoding + "' is not one this system knows"};
  }
  std::optional<ByteFault> fault;
  out.resize(bytes.size() + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size(), done = 0;
  while (inLeft > 0) {
    // Keeps at least 16 bytes free and at least as many as are left to read. With 100 written, 50
    // to read and too little room, the buffer becomes 200 bytes.
    if (out.size() - done < 16 || out.size() - done < inLeft) out.resize(done + std::max(inLeft * 2, std::size_t{64}));
    char* to = out.data() + done;
    std::size_t toLeft = out.size() - done;
    std::size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
    // iconv moves `to` and `toLeft` even when it stops early, so progress is recorded before the
    // result is looked at.
    done = out.size() - toLeft;
    if (result != static_cast<std::size_t>(-1)) continue;
    // Only the output was full. `in` and `inLeft` already stand at the unread rest, and the next
    // pass makes room.
    if (errno == E2BIG) continue;
    unsigned char byte = inLeft > 0 ? static_cast<unsigned char>(*in) : 0;
    fault = ByteFault{done, errno == EINVAL ? "the text ends inside a character of the encoding '" + encoding + "'"
                                            : "the byte " + Hex(byte) + " is not valid in the encoding '" +
                                                  encoding + "'"};
    break;
  }
  iconv_close(cd);
  out.resize(done);
  return fault;
}

// offset_ counts the bytes of earlier parts, so faults are placed in the whole text. Only the
// first fault is kept.
void Utf8Check::Feed(std::string_view text) {
  if (fault_ || text.empty()) {
    offset_ += text.size();
    return;
  }
  // A sequence begun in the last part is completed first, from the bytes of this one.
  std::size_t start = 0;
  if (!carry_.empty()) {
    std::size_t carried = carry_.size();
    // A sequence has at most four bytes and at least one is carried, so four more are enough to
    // complete or refute it.
    std::string joined = carry_ + std::string(text.substr(0, std::min<std::size_t>(text.size(), 4)));
    int length = SequenceLength(reinterpret_cast<const unsigned char*>(joined.data()), joined.size());
    if (length == 0) {
      // The sequence began in an earlier part: with offset_ at 100 and two bytes carried, the
      // fault lies at 98.
      fault_ = InvalidByte(offset_ - carried, static_cast<unsigned char>(carry_[0]));
      return;
    }
    if (length < 0) {  // still not complete: this part was short
      // `joined` holds the whole of this part here, since four more bytes would have settled the
      // sequence.
      carry_ = joined;
      offset_ += text.size();
      return;
    }
    // The bytes of this part that the carried sequence used up: a three-byte sequence with two
    // carried takes one, so checking goes on at 1.
    start = static_cast<std::size_t>(length) - carried;
    carry_.clear();
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = start;
  // Up to the last sequence, which may go on in the next part, the whole validator
  // passes a sound text at once; sequence by sequence is for finding where a fault
  // lies, and for that last one.
  std::size_t last = n;
  while (last > i && n - last < 3 && (p[last - 1] & 0xC0) == 0x80) --last;
  // Steps back over the byte before the trailing continuation bytes, normally a lead byte. For
  // "ab" followed by E2 82, `last` ends at 2: "ab" is validated at once and the loop carries the
  // other two bytes.
  if (last > i) --last;
  // On failure `i` stays put, so the loop walks from the start and finds the exact offset.
  if (text::IsStrictUtf8(text.substr(i, last - i))) i = last;
  while (i < n) {
    int length = SequenceLength(p + i, n - i);
    if (length == 0) {
      fault_ = InvalidByte(offset_ + i, p[i]);
      return;
    }
    if (length < 0) {
      // Leaves the loop but not the function: offset_ must still grow by the full part, as the
      // carried bytes are later located by counting back from it.
      carry_.assign(text.substr(i));
      break;
    }
    i += static_cast<std::size_t>(length);
  }
  offset_ += n;
}

void Utf8Check::Finish() {
  if (!fault_ && !carry_.empty()) fault_ = InvalidByte(offset_ - carry_.size(), static_cast<unsigned char>(carry_[0]));
  carry_.clear();
}

// Sound text costs one pass of the validator; the slower check runs only to locate a fault.
std::optional<ByteFault> FirstInvalidUtf8(std::string_view text) {
  if (text::IsStrictUtf8(text)) return std::nullopt;
  Utf8Check check;
  check.Feed(text);
  check.Finish();
  return check.Fault();
}

std::optional<ByteFault> FirstBadReference(std::string_view text) {
  std::optional<ByteFault> fault;
  ForEachNumericReference(text, [&](std::size_t offset, std::optional<std::uint32_t> code) {
    if (!code) return true;  // not a number: the parser words that
    // Refuses NUL, the surrogates and anything above the last code point, so "&#0;" and "&#xD800;"
    // are faults while "&#65;" is not.
    if (*code == 0 || (*code >= 0xD800 && *code <= 0xDFFF) || *code > 0x10FFFF) {
      std::size_t end = text.find(';', offset);
      fault = ByteFault{offset, "the character reference " + std::string(text.substr(offset, end - offset + 1)) +
                                    " stands for no character a value can hold"};
      return false;
    }
    return true;
  });
  return fault;
}

// `digits` is written only when blanks were removed; otherwise the caller uses `value` itself. "0A
// 1b" gives "0A1b" with `stripped` set, "ABC" fails for its odd count, and an empty value passes
// with no digits.
bool BinHexDigits(std::string_view value, std::string& digits, bool& stripped) {
  // Setting bit 0x20 folds A to F onto a to f, so one range serves both cases.
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
  stripped = false;
  std::size_t count = 0;
  for (char c : value) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      stripped = true;
    } else if (isHex(c)) {
      ++count;
    } else {
      return false;
    }
  }
  if (count % 2 != 0) return false;
  if (stripped) {
    digits.clear();
    for (char c : value) {
      if (isHex(c)) digits.push_back(c);
    }
  }
  return true;
}

// Picks one of the 32 noncharacters U+FDD0 to U+FDEF that the text does not use, so that a
// placeholder can later be told from real content. When all are taken the result is nullopt and
// `placeholder` is left alone. A text without NULs is still copied and `placeholder` still set.
std::optional<std::string> ReplaceNuls(std::string_view text, std::string& placeholder) {
  bool used[32] = {};
  for (std::size_t at = text.find("\xEF\xB7"); at != std::string_view::npos; at = text.find("\xEF\xB7", at + 1)) {
    if (at + 2 < text.size()) {
      auto third = static_cast<unsigned char>(text[at + 2]);
      // EF B7 90 to EF B7 AF are the UTF-8 forms of these characters, so the third byte gives the
      // index.
      if (third >= 0x90 && third <= 0xAF) used[third - 0x90] = true;
    }
  }
  // A reference to a noncharacter decodes to it: that one is taken too.
  ForEachNumericReference(text, [&](std::size_t, std::optional<std::uint32_t> code) {
    if (code && *code >= 0xFDD0 && *code <= 0xFDEF) used[*code - 0xFDD0] = true;
    return true;
  });
  int free = 0;
  while (free < 32 && used[free]) ++free;
  if (free == 32) return std::nullopt;
  // If the first two are used, `free` is 2 and the placeholder is EF B7 92, which is U+FDD2.
  placeholder = std::string("\xEF\xB7") + static_cast<char>(0x90 + free);
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t run = 0;
  // `run` is the start of the text not yet copied, just past the last NUL, so neighbouring NULs
  // each get a placeholder with nothing between.
  for (std::size_t at = text.find('\0'); at != std::string_view::npos; at = text.find('\0', run)) {
    out.append(text.substr(run, at - run));
    out += placeholder;
    run = at + 1;
  }
  out.append(text.substr(run));
  return out;
}

}  // namespace editor
