// Shared bits of the fuzz targets: an invariant check that stops the run with a
// message libFuzzer keeps beside the crashing input, and the code page pick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Unlike assert, also active in optimised builds.
#define FUZZ_CHECK(condition)                                                                       \
  do {                                                                                              \
    if (!(condition)) {                                                                             \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);       \
      std::abort();                                                                                 \
    }                                                                                               \
  } while (0)

namespace fuzz {

// The fuzzed bytes as a view.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first byte picks the code page the rest runs under, so that one corpus covers
// the UTF-8 fast paths and the double-byte stepping of CP936 alike.
inline const char* CodePageOf(std::uint8_t selector) {
  switch (selector % 3) {
    case 0: return "UTF-8";
    case 1: return "CP936";
    default: return "CP1252";
  }
}

}  // namespace fuzz
