#include "text/utf8.h"

#include <cstdint>
#include <cstring>

#include "text/utf8_scan.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace text {
namespace {

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// StrictUtf8SequenceLength, for `n` bytes at `p` (at least one).
inline int SequenceLength(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // overlong
    if (b == 0xED) high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;   // overlong
    if (b == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= n) return -1;
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (p[i] < lo || p[i] > hi) return 0;
  }
  return length;
}

// The byte loop: for short inputs, and where no vector unit is.
bool ScanBytes(const unsigned char* p, std::size_t n) {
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
    const unsigned char b = p[i];
    ascii = b < 0x80;
    if (ascii) {
      ++i;
      continue;
    }
    const int length = SequenceLength(p + i, n - i);
    if (length <= 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// The shortest input a vector scan takes: one block and the three bytes before its
// last 16, which it reads when it checks them again.
constexpr std::size_t kVectorFrom = 16 + 3;

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PK_UTF8_VECTOR 1

// The vector scans ("lookup" validation). Every fault of UTF-8 shows at some byte,
// given the three bytes before it:
// - Each pair (previous byte, this byte) is classed by three 16-entry tables, indexed
//   by the previous byte's high nibble, its low nibble and this byte's high nibble.
//   An entry is a set of bits, one bit a kind of fault, and the three sets are ANDed:
//   a bit survives only where all three nibbles fit its pattern (E0 followed by
//   80-9F, say: an overlong three-byte form). Three nibbles are enough to tell a lead
//   without its continuation, a continuation after ASCII, the overlong forms (C0 and
//   C1 are overlong leads whatever follows), surrogates, values beyond U+10FFFF and
//   the bytes F5-FF.
// - A continuation after a continuation (the bit kTwoConts) is right exactly where a
//   three-byte lead stands two bytes back or a four-byte lead three back, and there a
//   continuation must follow. One XOR of kTwoConts with "a lead two or three back"
//   finds both faults: a continuation too many, and one missing.
// So the input is valid when every byte's bits are zero after the XOR. The bytes
// before the first are taken as NUL, as ASCII. A block all ASCII (tested 64 bytes at
// a time) is faultless unless the block before ended amid a character; so is the end
// of the input.
constexpr unsigned char kTooShort = 1 << 0;  // 11______ followed by 0_______ or 11______
constexpr unsigned char kTooLong = 1 << 1;   // 0_______ followed by 10______
constexpr unsigned char kOverlong3 = 1 << 2;  // 11100000 100_____
constexpr unsigned char kTooLarge = 1 << 3;   // 11110100 1001____, 11110100 101_____, 11110101+ 10______
constexpr unsigned char kSurrogate = 1 << 4;  // 11101101 101_____
constexpr unsigned char kOverlong2 = 1 << 5;  // 1100000_ 10______
constexpr unsigned char kTooLarge1000 = 1 << 6;  // 11110101+ 1000____
constexpr unsigned char kOverlong4 = 1 << 6;     // 11110000 1000____ (the low nibble keeps it apart from the above)
constexpr unsigned char kTwoConts = 1 << 7;      // 10______ 10______
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;  // kinds the low nibble does not decide

alignas(16) constexpr unsigned char kPreviousHigh[16] = {
    // 0_______: ASCII
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    // 10______: a continuation
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    // 1100____, 1101____: a two-byte lead
    kTooShort | kOverlong2, kTooShort,
    // 1110____: a three-byte lead
    kTooShort | kOverlong3 | kSurrogate,
    // 1111____: a four-byte lead, or F5-FF
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};

alignas(16) constexpr unsigned char kPreviousLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // ____0000
    kCarry | kOverlong2,                            // ____0001
    kCarry,                                         // ____0010
    kCarry,                                         // ____0011
    kCarry | kTooLarge,                             // ____0100
    kCarry | kTooLarge | kTooLarge1000,             // ____0101 and up: F5-FF
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // ____1101: ED
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};

alignas(16) constexpr unsigned char kCurrentHigh[16] = {
    // 0_______: ASCII
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    // 1000____
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    // 1001____
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    // 101_____
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    // 11______: a lead
    kTooShort, kTooShort, kTooShort, kTooShort};

// A block's last three bytes above these are leads whose character goes on past it.
alignas(32) constexpr unsigned char kCompleteMax[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF};

// The faults of each byte of `block`; prevK holds the bytes K places before each.
__attribute__((target("ssse3"), always_inline)) inline __m128i FaultsSsse3(__m128i block, __m128i prev1, __m128i prev2,
                                                                           __m128i prev3) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i previousHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(kPreviousHigh));
  const __m128i previousLow = _mm_load_si128(reinterpret_cast<const __m128i*>(kPreviousLow));
  const __m128i currentHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(kCurrentHigh));
  const __m128i kinds =
      _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(previousHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                                  _mm_shuffle_epi8(previousLow, _mm_and_si128(prev1, nibble))),
                    _mm_shuffle_epi8(currentHigh, _mm_and_si128(_mm_srli_epi16(block, 4), nibble)));
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(0xE0 - 0x80));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(0xF0 - 0x80));
  const __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(mustContinue, kinds);
}

__attribute__((target("ssse3"), always_inline)) inline __m128i FaultsAfterSsse3(__m128i block, __m128i previous) {
  return FaultsSsse3(block, _mm_alignr_epi8(block, previous, 15), _mm_alignr_epi8(block, previous, 14),
                     _mm_alignr_epi8(block, previous, 13));
}

__attribute__((target("ssse3"), always_inline)) inline __m128i LoadSsse3(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// 16 bytes at a time, the all-ASCII test 64 at a time: amid CJK text 64 bytes are
// seldom all ASCII and the test then always fails, as the branch predictor expects.
__attribute__((target("ssse3"), always_inline)) inline bool ScanBlocksSsse3(const unsigned char* p, std::size_t n) {
  if (n < kVectorFrom) return ScanBytes(p, n);
  const __m128i completeMax = LoadSsse3(kCompleteMax + 16);
  __m128i previous = _mm_setzero_si128();
  __m128i cutOff = _mm_setzero_si128();  // nonzero: `previous` ends amid a character
  __m128i faults = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i a = LoadSsse3(p + i), b = LoadSsse3(p + i + 16), c = LoadSsse3(p + i + 32), d = LoadSsse3(p + i + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) {
      faults = _mm_or_si128(faults, cutOff);
      cutOff = _mm_setzero_si128();
    } else {
      faults = _mm_or_si128(faults, _mm_or_si128(_mm_or_si128(FaultsAfterSsse3(a, previous), FaultsAfterSsse3(b, a)),
                                                 _mm_or_si128(FaultsAfterSsse3(c, b), FaultsAfterSsse3(d, c))));
      cutOff = _mm_subs_epu8(d, completeMax);
    }
    previous = d;
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i block = LoadSsse3(p + i);
    faults = _mm_or_si128(faults, FaultsAfterSsse3(block, previous));
    previous = block;
  }
  if (i < n) {
    // The last 16 bytes, overlapping the block before: a byte checked twice is
    // checked against the same bytes before it.
    const unsigned char* last = p + n - 16;
    previous = LoadSsse3(last);
    faults = _mm_or_si128(faults, FaultsSsse3(previous, LoadSsse3(last - 1), LoadSsse3(last - 2), LoadSsse3(last - 3)));
  }
  // The input's last bytes (`previous`) end amid a character.
  faults = _mm_or_si128(faults, _mm_subs_epu8(previous, completeMax));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) == 0xFFFF;
}

__attribute__((target("ssse3"))) bool ScanSsse3(const unsigned char* p, std::size_t n) { return ScanBlocksSsse3(p, n); }

// The same 32 bytes at a time.
__attribute__((target("avx2"), always_inline)) inline __m256i FaultsAvx2(__m256i block, __m256i prev1, __m256i prev2,
                                                                        __m256i prev3) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i previousHigh =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kPreviousHigh)));
  const __m256i previousLow =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kPreviousLow)));
  const __m256i currentHigh =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kCurrentHigh)));
  const __m256i kinds = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(previousHigh, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                       _mm256_shuffle_epi8(previousLow, _mm256_and_si256(prev1, nibble))),
      _mm256_shuffle_epi8(currentHigh, _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble)));
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(0xE0 - 0x80));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(0xF0 - 0x80));
  const __m256i mustContinue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(mustContinue, kinds);
}

// alignr shifts within 128-bit lanes: it gets as the bytes before each lane the
// previous block's high lane and this block's low lane.
__attribute__((target("avx2"), always_inline)) inline __m256i FaultsAfterAvx2(__m256i block, __m256i previous) {
  const __m256i before = _mm256_permute2x128_si256(previous, block, 0x21);
  return FaultsAvx2(block, _mm256_alignr_epi8(block, before, 15), _mm256_alignr_epi8(block, before, 14),
                    _mm256_alignr_epi8(block, before, 13));
}

__attribute__((target("avx2"), always_inline)) inline __m256i LoadAvx2(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Nothing may be called after the 256-bit code: GCC 12 leaves out the vzeroupper
// before a tail call, and the process's SSE code then runs several times slower.
__attribute__((target("avx2"))) bool ScanAvx2(const unsigned char* p, std::size_t n) {
  // Short inputs take 16-byte blocks (VEX-coded here), to check fewer bytes twice.
  if (n < 64) return ScanBlocksSsse3(p, n);
  const __m256i completeMax = LoadAvx2(kCompleteMax);
  __m256i previous = _mm256_setzero_si256();
  __m256i cutOff = _mm256_setzero_si256();
  __m256i faults = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a = LoadAvx2(p + i), b = LoadAvx2(p + i + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
      faults = _mm256_or_si256(faults, cutOff);
      cutOff = _mm256_setzero_si256();
    } else {
      faults = _mm256_or_si256(faults, _mm256_or_si256(FaultsAfterAvx2(a, previous), FaultsAfterAvx2(b, a)));
      cutOff = _mm256_subs_epu8(b, completeMax);
    }
    previous = b;
  }
  if (i + 32 <= n) {
    const __m256i block = LoadAvx2(p + i);
    faults = _mm256_or_si256(faults, FaultsAfterAvx2(block, previous));
    previous = block;
    i += 32;
  }
  if (i < n) {
    const unsigned char* last = p + n - 32;
    previous = LoadAvx2(last);
    faults = _mm256_or_si256(faults, FaultsAvx2(previous, LoadAvx2(last - 1), LoadAvx2(last - 2), LoadAvx2(last - 3)));
  }
  faults = _mm256_or_si256(faults, _mm256_subs_epu8(previous, completeMax));
  return _mm256_testz_si256(faults, faults);
}
#endif

using Scan = bool (*)(const unsigned char*, std::size_t);

Scan ScanOf(utf8_scan::Unit unit) {
  switch (unit) {
#ifdef PK_UTF8_VECTOR
    case utf8_scan::Unit::kAvx2:
      return ScanAvx2;
    case utf8_scan::Unit::kSsse3:
      return ScanSsse3;
#endif
    default:
      return ScanBytes;
  }
}

}  // namespace

namespace utf8_scan {

bool Supported(Unit unit) {
  switch (unit) {
    case Unit::kBytes:
      return true;
#ifdef PK_UTF8_VECTOR
    case Unit::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case Unit::kAvx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

bool IsStrictUtf8By(Unit unit, std::string_view bytes) {
  return ScanOf(unit)(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Unit Chosen() {
  // Asked once; a function-local static is set up once even with many threads asking.
  static const Unit chosen = Supported(Unit::kAvx2)    ? Unit::kAvx2
                             : Supported(Unit::kSsse3) ? Unit::kSsse3
                                                       : Unit::kBytes;
  return chosen;
}

}  // namespace utf8_scan

int StrictUtf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return -1;
  return SequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool IsStrictUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < kVectorFrom) return ScanBytes(p, bytes.size());
  static const Scan scan = ScanOf(utf8_scan::Chosen());
  return scan(p, bytes.size());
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
  // Enough for the whole result, since no sequence gives more units than it has bytes.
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
    // E4 has bit 0x20 set and takes two more bytes; C3 has it clear and takes one. An F0-F7 byte
    // that failed the four-byte test also lands here and takes two.
    std::size_t follow = (b & 0x20) ? 2 : 1;
    if (i + follow >= n) {  // cut short by the end of the text
      chars.clear();
      return false;
    }
    // Six bits are kept for both lengths, so a three-byte start carries an extra high bit that the
    // final mask removes: E4 B8 AD builds 24E2D and is stored as 4E2D.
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
  // Only a first guess; the string grows when the text needs up to three bytes per unit.
  out.reserve(chars.size() + chars.size() / 2);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    unsigned c = chars[i];
    // The bounds test comes before the look at the next unit, so a high surrogate at the end is
    // written alone as three bytes.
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
  // Strictness matters here: overlong forms and surrogate values must take the longer route below
  // to be normalised.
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
  // Text with invalid bytes fails the strict test, and ToUtf16 then puts U+FFFD in their place.
  if (CodePageIsUtf8() && IsStrictUtf8(text)) return std::string(text);
  return EncodeUtf8(ToUtf16(text));
}

}  // namespace text
