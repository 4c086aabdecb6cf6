#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace text {
namespace {

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

bool IsStrictUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  bool ascii = true;  // the last byte was ASCII: try a run of them
  while (i < n) {
    // Skip ASCII eight bytes at a time, where ASCII came last (not amid CJK text).
    if (ascii) {
      while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= n) break;
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // A run of three-byte characters (CJK text) a word at a time.
    while (i + 4 <= n) {
      std::uint32_t word;
      std::memcpy(&word, p + i, 4);
      if ((word & 0x00C0C0F0u) != 0x008080E0u) break;
      const unsigned lead = word & 0xFFu, second = (word >> 8) & 0xFFu;
      if (lead == 0xE0 ? second < 0xA0 : (lead == 0xED && second >= 0xA0)) return false;  // overlong, surrogate
      i += 3;
    }
    if (i >= n) break;
#endif
    unsigned char b = p[i];
    ascii = b < 0x80;
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (i + 1 >= n || !IsContinuation(p[i + 1])) return false;
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      if (i + 2 >= n || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2])) return false;
      if (b == 0xE0 && p[i + 1] < 0xA0) return false;   // overlong
      if (b == 0xED && p[i + 1] >= 0xA0) return false;  // surrogate
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      if (i + 3 >= n || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2]) || !IsContinuation(p[i + 3]))
        return false;
      if (b == 0xF0 && p[i + 1] < 0x90) return false;   // overlong
      if (b == 0xF4 && p[i + 1] >= 0x90) return false;  // beyond U+10FFFF
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool DecodeUtf8(std::string_view bytes, std::u16string& chars) {
  chars.clear();
  chars.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      chars.push_back(b);
      ++i;
      continue;
    }
    // Four-byte sequence: F0-F7 and three continuation bytes.
    if (b >= 0xF0 && b <= 0xF7 && i + 3 < n && IsContinuation(p[i + 1]) && IsContinuation(p[i + 2]) &&
        IsContinuation(p[i + 3])) {
      unsigned v = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      if (v < 0x10000) {
        chars.push_back(static_cast<char16_t>(v));  // an overlong form passes as it comes
      } else if (v <= 0x10FFFF) {
        v -= 0x10000;
        chars.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        chars.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
      } else {
        chars.push_back(0xFFFD);  // no 16-bit form exists for it
      }
      i += 4;
      continue;
    }
    std::size_t follow = (b & 0x20) ? 2 : 1;
    if (i + follow >= n) {  // cut short by the end of the text
      chars.clear();
      return false;
    }
    unsigned v = b & 0x3Fu;
    for (std::size_t k = 1; k <= follow; ++k) {
      if (!IsContinuation(p[i + k])) {
        chars.clear();
        return false;
      }
      v = (v << 6) | (p[i + k] & 0x3Fu);
    }
    chars.push_back(static_cast<char16_t>(v & 0xFFFF));
    i += 1 + follow;
  }
  return true;
}

std::string EncodeUtf8(std::u16string_view chars) {
  std::string out;
  out.reserve(chars.size() + chars.size() / 2);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    unsigned c = chars[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00u));
      ++i;
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

Text Utf8ToText(std::string_view bytes, bool* wellFormed) {
  if (CodePageIsUtf8() && IsStrictUtf8(bytes)) {
    if (wellFormed) *wellFormed = true;
    return Text(bytes);
  }
  std::u16string chars;
  bool ok = DecodeUtf8(bytes, chars);
  if (wellFormed) *wellFormed = ok;
  return ok ? FromUtf16(chars) : Text();
}

std::string TextToUtf8(std::string_view text) {
  if (CodePageIsUtf8() && IsStrictUtf8(text)) return std::string(text);
  return EncodeUtf8(ToUtf16(text));
}

}  // namespace text
