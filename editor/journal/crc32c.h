// CRC-32C (Castagnoli), the checksum of the change journal's records and of the
// table file's identity. Uses the processor's CRC instruction where there is one.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor::journal {

// The CRC-32C of `bytes` continued from `crc` (0 to start): Crc32c(b, Crc32c(a))
// equals Crc32c(a + b).
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace editor::journal
