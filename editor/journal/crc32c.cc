/*
 * Crc32c inverts the running value it is given, passes it with the bytes to one of two loops and
 * inverts what comes back, so a checksum can be continued from block to block. On x86-64 under GCC
 * or Clang, a processor test chooses between the CRC instruction and the tables; elsewhere the
 * tables do the work. Both loops take eight bytes a step and the rest singly, and must agree bit
 * for bit, since the results are stored in files.
 */
#include "editor/journal/crc32c.h"

#include <array>
#include <cstring>

namespace editor::journal {
namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78u;  // reflected Castagnoli

// Eight tables: the portable path takes eight bytes a step.
struct Tables {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  // t[0][i] is byte i carried through eight shifts: 0x80 reaches 1 after seven, and the eighth
  // gives kPolynomial. Each later table carries the entry before it through one more zero byte.
  constexpr Tables() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
      t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};
constexpr Tables kTables;

std::uint32_t Portable(const unsigned char* p, std::size_t n, std::uint32_t c) {
  const auto& t = kTables.t;
  while (n >= 8) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    lo ^= c;
    // The first of the eight bytes, the low one of lo on a little-endian machine, has seven bytes
    // after it and so takes t[7]; the last takes t[0].
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
        t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
  return c;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("sse4.2"))) std::uint32_t Hardware(const unsigned char* p, std::size_t n, std::uint32_t c) {
  std::uint64_t c64 = c;
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    c64 = __builtin_ia32_crc32di(c64, word);
    p += 8;
    n -= 8;
  }
  c = static_cast<std::uint32_t>(c64);
  while (n-- > 0) c = __builtin_ia32_crc32qi(c, *p++);
  return c;
}
// Before this is initialised it reads false, so a call from an earlier static initialiser takes
// the table loop.
const bool kHasHardware = __builtin_cpu_supports("sse4.2");
#endif

}  // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint32_t c = ~crc;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (kHasHardware) return ~Hardware(p, bytes.size(), c);
#endif
  return ~Portable(p, bytes.size(), c);
}

}  // namespace editor::journal
