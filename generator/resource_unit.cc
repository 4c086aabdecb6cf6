#include "generator/resource_unit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "generator/unit_files.h"
#include "generator/unit_name.h"
#include "generator/utf8_pieces.h"
#include "platform/failures.h"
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

struct ResourceUnitBuilder::LongLine {
  std::uint64_t start = 0;  // its offset in the input
  bool nonBlank = false;
  bool strict = true;  // standard UTF-8 so far: under a UTF-8 code page it is its own text
  bool wellFormed = true;
  Utf8Pieces pieces;
};

ResourceUnitBuilder::~ResourceUnitBuilder() = default;

ResourceUnitBuilder::ResourceUnitBuilder(std::string_view unitName, Output output, BadLineReport onBadLine,
                                         Reread reread, std::size_t longLine)
    : output_(std::move(output)),
      onBadLine_(std::move(onBadLine)),
      reread_(std::move(reread)),
      longLine_(longLine),
      utf8CodePage_(text::CodePageIsUtf8()) {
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
    if (long_) {
      CheckLongLine(std::string_view(data + pos, end - pos));
      if (end == size) break;
      TakeLongLine(fed_ + end);
    } else if (end == size) {
      if (reread_ && partial_.size() + (size - pos) > longLine_) {
        // Too long to hold: from here on only read through, and written from a second reading.
        long_ = std::make_unique<LongLine>();
        long_->start = fed_ + pos - partial_.size();
        CheckLongLine(partial_);
        CheckLongLine(std::string_view(data + pos, size - pos));
        partial_.clear();
        partial_.shrink_to_fit();
      } else {
        partial_.append(data + pos, size - pos);
      }
      break;
    } else if (partial_.empty()) {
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
  fed_ += size;
  // A long line's start waits whole; shorter ones do not keep its room.
  if (partial_.empty() && partial_.capacity() > kPieceBytes) partial_.shrink_to_fit();
  return true;
}

void ResourceUnitBuilder::Finish() {
  if (!ended_ && long_) TakeLongLine(fed_);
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

void ResourceUnitBuilder::CheckLongLine(std::string_view bytes) {
  LongLine& line = *long_;
  if (!line.nonBlank) line.nonBlank = !IsBlank(bytes);
  line.pieces.Add(bytes, [&](std::string_view piece) { CheckLongPiece(piece); });
}

// Each piece decodes on its own as within the whole line, so the line is standard
// UTF-8, or well-formed, when every piece is.
void ResourceUnitBuilder::CheckLongPiece(std::string_view piece) {
  LongLine& line = *long_;
  if (!line.wellFormed || text::IsStrictUtf8(piece)) return;
  line.strict = false;
  line.wellFormed = text::DecodeUtf8(piece, chars_);
}

void ResourceUnitBuilder::TakeLongLine(std::uint64_t end) {
  LongLine& line = *long_;
  line.pieces.End([&](std::string_view last) { CheckLongPiece(last); });
  ++lineNumber_;
  if (line.nonBlank) {
    if (!line.wellFormed || line.pieces.Bad()) {
      if (onBadLine_) onBadLine_(lineNumber_);
      AppendStringLine(out_, "");
    } else {
      const bool asItIs = utf8CodePage_ && line.strict;
      StringLineWriter writer(out_);
      Utf8Pieces pieces;
      auto write = [&](std::string_view piece) {
        if (asItIs) {
          writer.Add(piece);
        } else {
          text::DecodeUtf8(piece, chars_);
          writer.Add(text::FromUtf16(chars_));
        }
        FlushIfFull();
      };
      reread_(line.start, end - line.start, [&](std::string_view bytes) { pieces.Add(bytes, write); });
      pieces.End(write);
      writer.End();
    }
  }
  FlushIfFull();
  long_.reset();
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
  // Closed (reset) before the output is committed: the unit replaces the old one only
  // once the input has been read completely.
  std::optional<platform::InputFile> input(std::in_place, inputPath);
  UnitOutput output(outputPath);
  std::vector<char> block(kPieceBytes), again(kPieceBytes);
  auto reread = [&](std::uint64_t offset, std::uint64_t length, const std::function<void(std::string_view)>& piece) {
    while (length > 0) {
      const std::size_t got = input->ReadAt(offset, again.data(), std::min<std::uint64_t>(length, again.size()));
      if (got == 0) {
        throw platform::EReadError("Cannot read file \"" + platform::AbsolutePath(inputPath) +
                                   "\". The file was shortened while it was read");
      }
      piece(std::string_view(again.data(), got));
      offset += got;
      length -= got;
    }
  };
  ResourceUnitBuilder builder(UnitNameOf(inputPath), [&output](std::string_view bytes) { output.Write(bytes); },
                              onBadLine, reread);
  while (std::size_t got = input->Read(block.data(), block.size())) {
    if (!builder.Feed(std::string_view(block.data(), got))) break;
  }
  builder.Finish();
  input.reset();
  output.Commit();
}

}  // namespace generator
