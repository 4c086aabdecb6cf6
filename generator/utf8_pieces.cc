#include "generator/utf8_pieces.h"

#include <cstdint>
#include <cstring>

namespace generator {

std::size_t Utf8Pieces::WholeSequences(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  auto continues = [p](std::size_t k) { return p[k] >= 0x80 && p[k] <= 0xBF; };
  std::size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time.
    for (std::uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
    }
    if (i >= n) break;
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    // F0-F7 and three continuation bytes is one sequence: undecided until all four are there.
    if (b >= 0xF0 && b <= 0xF7) {
      if (n - i < 4) return i;
      if (continues(i + 1) && continues(i + 2) && continues(i + 3)) {
        i += 4;
        continue;
      }
    }
    const std::size_t follow = (b & 0x20) ? 2 : 1;
    if (n - i < 1 + follow) return i;
    for (std::size_t k = 1; k <= follow; ++k) {
      if (!continues(i + k)) {
        bad_ = true;
        return i;
      }
    }
    i += 1 + follow;
  }
  return n;
}

}  // namespace generator
