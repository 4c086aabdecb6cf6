// Shared bits of the fuzz targets: an invariant check that stops the run with a
// message libFuzzer keeps beside the crashing input, the code page pick, and a
// file in memory for readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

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

// One file in memory, rewritten for every input: its path is "/proc/self/fd/N".
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
    FUZZ_CHECK(fd_ >= 0);
  }
  const std::string& Path() const { return path_; }
  void Rewrite(std::string_view bytes) const {
    FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      FUZZ_CHECK(written > 0);
      done += static_cast<std::size_t>(written);
    }
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace fuzz
