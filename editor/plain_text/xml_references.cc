/*
 * Converts between references and the characters they stand for. Decoding goes through
 * ReadReference, which takes one reference at the very start of its input or nothing, so callers
 * decide how to treat an ampersand that begins none. Encoding works byte by byte and needs no
 * knowledge of the UTF-8 sequences it copies.
 */
#include "editor/plain_text/xml_references.h"

#include <cstdint>
#include <optional>

#include "text/utf8.h"

namespace editor::plain_text {
namespace {

bool IsXmlChar(std::uint32_t c, XmlVersion version) {
  if (c == 0x9 || c == 0xA || c == 0xD) return true;
  // NUL is refused in both versions; the other control characters below 0x20, apart from tab, LF
  // and CR, pass only as XML 1.1.
  if (c < 0x20) return version == XmlVersion::Xml11 && c != 0;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

// The code point of a character reference's digits, if they form one XML allows.
std::optional<std::uint32_t> CharacterReference(std::string_view digits, XmlVersion version) {
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // Leading zeros count towards the eight digits, so "&#000000065;" is no reference although its
  // value would be 65.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char d : digits) {
    int v;
    if (d >= '0' && d <= '9') v = d - '0';
    else if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
    else if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
    else return std::nullopt;
    value = value * base + v;
    // Checked after each digit, which keeps the value small enough that the next multiplication by
    // 16 cannot overflow 32 bits.
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (!IsXmlChar(value, version)) return std::nullopt;
  return value;
}

std::optional<char> NamedReference(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  return std::nullopt;
}

}  // namespace

std::optional<Reference> ReadReference(std::string_view written, XmlVersion version) {
  if (written.empty() || written[0] != '&') return std::nullopt;
  const std::size_t semi = written.find(';', 1);
  // References are short; a far semicolon belongs to some later text.
  if (semi == std::string_view::npos || semi > 12) return std::nullopt;
  const std::string_view body = written.substr(1, semi - 1);
  if (!body.empty() && body[0] == '#') {
    // The length takes in both "&" and ";": "&#65;" has its semicolon at 4 and gives 5.
    if (auto c = CharacterReference(body.substr(1), version)) return Reference{*c, semi + 1};
  } else if (auto c = NamedReference(body)) {
    return Reference{static_cast<char32_t>(*c), semi + 1};
  }
  return std::nullopt;
}

std::string DecodeReferences(std::string_view written) {
  std::string plain;
  plain.reserve(written.size());
  std::size_t pos = 0;
  while (pos < written.size()) {
    const std::size_t amp = written.find('&', pos);
    if (amp == std::string_view::npos) break;
    plain.append(written, pos, amp - pos);
    // Decoded output is not read again, so "&amp;lt;" becomes "&lt;" and not "<".
    if (auto reference = ReadReference(written.substr(amp))) {
      text::AppendUtf8(plain, reference->c);
      pos = amp + reference->length;
    } else {
      plain += '&';
      // Only the ampersand is passed over, since a reference may start right behind it: "&&amp;"
      // gives "&&".
      pos = amp + 1;
    }
  }
  plain.append(written.substr(pos));
  return plain;
}

std::string EncodeReferences(std::string_view plain) {
  std::string written;
  written.reserve(plain.size() + plain.size() / 8);
  AppendEncoded(written, plain);
  return written;
}

void AppendEncoded(std::string& written, std::string_view plain) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : plain) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': written += "&amp;"; break;
      case '<': written += "&lt;"; break;
      case '>': written += "&gt;"; break;
      case '"': written += "&quot;"; break;
      default:
        // The unsigned byte matters: as a signed char, the bytes of a multi-byte character would
        // be negative and count as control characters.
        if (byte < 0x20 || byte == 0x7F) {
          written += "&#x";
          // No leading zero is written: LF becomes "&#xA;", 0x1F becomes "&#x1F;".
          if (byte >= 0x10) written += kHex[byte >> 4];
          written += kHex[byte & 0xF];
          written += ';';
        } else {
          written += ch;
        }
    }
  }
}

}  // namespace editor::plain_text
