#include "platform/failures.h"

#include <new>
#include <string_view>

namespace platform {
namespace {

// FNV-1a over the file name and line: stable across runs, distinct per raise site.
std::uint32_t AddressOf(const char* file, int line) {
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : std::string_view(file ? file : "")) mix(static_cast<unsigned char>(c));
  for (auto rest = static_cast<std::uint32_t>(line); rest != 0; rest >>= 8) mix(rest & 0xFF);
  // Keep it looking like a code address in the program's image.
  return 0x00400000u | (hash & 0x00FFFFF0u);
}

}  // namespace

Exception::Exception(std::string message, const char* file, int line)
    : message_(std::move(message)), address_(AddressOf(file, line)) {}

const char* KindNameOf(const std::exception& failure) noexcept {
  if (auto* own = dynamic_cast<const Exception*>(&failure)) return own->KindName();
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return "EOutOfMemory";
  return "Exception";
}

std::uint32_t CodeAddressOf(const std::exception& failure) noexcept {
  if (auto* own = dynamic_cast<const Exception*>(&failure)) return own->CodeAddress();
  return 0x00401000u;
}

}  // namespace platform
