#include "generator/resource_unit.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generator/unit_files.h"
#include "generator/unit_name.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace generator {
namespace {

// Output is handed on in pieces of this size, and input read in blocks of it.
constexpr std::size_t kPieceBytes = 1 << 20;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit set in the lowest byte of `word` that is zero, and maybe in bytes
// above it; 0 when no byte is zero.
std::uint64_t ZeroBytes(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// The first CR, LF or byte 0 at or after `pos`, or `size`: a line's end. Eight
// bytes at a time, since this looks at every byte of the input.
std::size_t LineEnd(const char* bytes, std::size_t pos, std::size_t size) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  for (; pos + 8 <= size; pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + pos, 8);
    std::uint64_t hits = ZeroBytes(word) | ZeroBytes(word ^ (kOnes * '\n')) | ZeroBytes(word ^ (kOnes * '\r'));
    if (hits != 0) {
      int bit = std::endian::native == std::endian::little ? std::countr_zero(hits) : std::countl_zero(hits);
      return pos + static_cast<std::size_t>(bit / 8);
    }
  }
  while (pos < size && bytes[pos] != '\n' && bytes[pos] != '\r' && bytes[pos] != '\0') ++pos;
  return pos;
}

// No byte above 32: an empty line, or blanks, tabs and other control characters.
bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

}  // namespace

ResourceUnitBuilder::ResourceUnitBuilder(std::string_view unitName, Output output, BadLineReport onBadLine)
    : output_(std::move(output)), onBadLine_(std::move(onBadLine)), utf8CodePage_(text::CodePageIsUtf8()) {
  AppendUnitHead(out_, unitName);
}

bool ResourceUnitBuilder::Feed(std::string_view bytes) {
  if (ended_) return false;
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  if (skipLf_ && size > 0) {
    skipLf_ = false;
    if (data[0] == '\n') pos = 1;
  }
  while (pos < size) {
    const std::size_t end = LineEnd(data, pos, size);
    if (end == size) {
      partial_.append(data + pos, size - pos);
      break;
    }
    if (partial_.empty()) {
      TakeLine(std::string_view(data + pos, end - pos));
    } else {
      partial_.append(data + pos, end - pos);
      TakeLine(partial_);
      partial_.clear();
    }
    const char brk = data[end];
    if (brk == '\0') {
      ended_ = true;
      partial_.clear();
      partial_.shrink_to_fit();
      return false;
    }
    pos = end + 1;
    if (brk == '\r') {
      if (pos == size) {
        skipLf_ = true;
      } else if (data[pos] == '\n') {
        ++pos;
      }
    }
  }
  // A long line's start waits whole; shorter ones do not keep its room.
  if (partial_.empty() && partial_.capacity() > kPieceBytes) partial_.shrink_to_fit();
  return true;
}

void ResourceUnitBuilder::Finish() {
  if (!ended_ && !partial_.empty()) TakeLine(partial_);
  partial_.clear();
  ended_ = true;
  AppendUnitTail(out_);
  output_(out_);
  out_.clear();
}

void ResourceUnitBuilder::TakeLine(std::string_view line) {
  ++lineNumber_;
  if (IsBlank(line)) return;
  // Under a UTF-8 code page well-formed lines convert to themselves: no copy, and
  // no CR or LF inside, since those end lines.
  if (utf8CodePage_ && text::IsStrictUtf8(line)) {
    AppendStringLine(out_, line, false);
  } else {
    bool wellFormed = true;
    const text::Text converted = text::Utf8ToText(line, &wellFormed);
    if (!wellFormed && onBadLine_) onBadLine_(lineNumber_);
    AppendStringLine(out_, converted);
  }
  FlushIfFull();
}

void ResourceUnitBuilder::FlushIfFull() {
  if (out_.size() < kPieceBytes) return;
  output_(out_);
  out_.clear();
}

std::string BuildResourceUnit(std::string_view input, std::string_view unitName, const BadLineReport& onBadLine) {
  std::string unit;
  unit.reserve(input.size() + input.size() / 16 + 1024);
  ResourceUnitBuilder builder(unitName, [&unit](std::string_view bytes) { unit.append(bytes); }, onBadLine);
  builder.Feed(input);
  builder.Finish();
  return unit;
}

void ConvertResourceToUnit(const std::string& inputPath, const std::string& outputPath,
                           const BadLineReport& onBadLine) {
  ResourceInput input(inputPath);
  UnitOutput output(outputPath);
  ResourceUnitBuilder builder(UnitNameOf(inputPath), [&output](std::string_view bytes) { output.Write(bytes); },
                              onBadLine);
  std::vector<char> block(kPieceBytes);
  while (std::size_t got = input.Read(block.data(), block.size())) {
    if (!builder.Feed(std::string_view(block.data(), got))) break;
  }
  input.Close();
  builder.Finish();
  output.Commit();
}

}  // namespace generator
