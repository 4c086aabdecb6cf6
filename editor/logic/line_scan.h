// Finding where a line ends, sixteen bytes at a time where the processor allows.
//
// A resource file of a million strings is a hundred megabytes; testing each byte
// for the three line ends one by one costs more than reading the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor {

// The first CR, LF or NUL byte in [p, end), or `end`.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  while (end - p >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)), _mm_cmpeq_epi8(block, nul));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
  return p;
}

// Calls `onLine(std::string_view)` for each line of `bytes`, by the Text list's
// rules (text/text_list.h): a line ends at CR, LF or NUL; one CR and then one LF
// are skipped after it; the first NUL ends the text; a break at the end adds no line.
template <typename OnLine>
void ScanLines(std::string_view bytes, OnLine&& onLine) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end && *p != '\0') {
    const char* stop = FindLineEnd(p, end);
    onLine(std::string_view(p, static_cast<std::size_t>(stop - p)));
    p = stop;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
}

// Calls `onLine(const char* const* quotes, int count)` for every line of [p, end)
// that holds at least two double quotes, with the positions of its first `count`
// (2 to 4) quotes; a line ends at CR or LF, and an empty line or a line break of two
// bytes holds no quotes, so every CR and LF simply ends what came before. The text
// must hold no NUL (the Text list ends a text at its first).
template <typename OnLine>
void ScanQuotedLines(const char* p, const char* const end, OnLine&& onLine) {
  const char* quotes[4];
  int count = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 64) {
    std::uint64_t quoteBits = 0, breakBits = 0;
    for (int k = 0; k < 4; ++k) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      quoteBits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, quote)))}
                   << (16 * k);
      breakBits |= std::uint64_t{static_cast<std::uint16_t>(
                       _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))))}
                   << (16 * k);
    }
    for (std::uint64_t all = quoteBits | breakBits; all != 0; all &= all - 1) {
      const int bit = __builtin_ctzll(all);
      if ((quoteBits >> bit) & 1) {
        if (count < 4) quotes[count++] = p + bit;
      } else {
        if (count >= 2) onLine(quotes, count);
        count = 0;
      }
    }
    p += 64;
  }
#endif
  for (; p < end; ++p) {
    if (*p == '"') {
      if (count < 4) quotes[count++] = p;
    } else if (*p == '\r' || *p == '\n') {
      if (count >= 2) onLine(quotes, count);
      count = 0;
    }
  }
  if (count >= 2) onLine(quotes, count);
}

}  // namespace editor
