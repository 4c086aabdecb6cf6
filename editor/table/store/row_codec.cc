/*
 * Sizes, writes and edits row blocks in memory the caller supplies, keeping no state between
 * calls. A new block takes two steps, measuring it and then writing it into that many bytes; both
 * derive the form from the same values, so they agree. To change one field, the caller first asks
 * whether the block can shrink where it lies, and otherwise has a changed copy written elsewhere.
 */
#include "editor/table/store/row_codec.h"

#include <stdexcept>

namespace editor::row_codec {
namespace {

constexpr std::uint16_t kNull16 = 0xFFFF;

// The block's form byte must be set already, since it decides where the length goes and how wide
// it is. A size the form cannot hold would be cut or read back as null, so callers rule it out
// beforehand.
void SetLength(char* block, std::size_t field, FieldValue value) {
  if (IsWide(block)) {
    const std::uint32_t length = value ? static_cast<std::uint32_t>(value->size()) : kNull;
    std::memcpy(block + 1 + 4 * field, &length, 4);
  } else {
    const std::uint16_t length = value ? static_cast<std::uint16_t>(value->size()) : kNull16;
    std::memcpy(block + 1 + 2 * field, &length, 2);
  }
}

// Where `field`'s value begins in `block`, and where the values end.
struct Span {
  std::size_t offset, total;
};
// Nulls add nothing to either sum: with 16-bit lengths 3, null and 5, the header is 7 bytes, so
// field 2 has offset 10 and total 15.
Span ValueSpan(const char* block, std::size_t fields, std::size_t field) {
  const std::size_t head = HeaderBytes(block, fields);
  Span span{head, head};
  for (std::size_t f = 0; f < fields; ++f) {
    const std::uint32_t length = LengthAt(block, f);
    if (length == kNull) continue;
    if (f < field) span.offset += length;
    span.total += length;
  }
  return span;
}

std::size_t Held(const char* block, std::size_t field) {
  const std::uint32_t length = LengthAt(block, field);
  return length == kNull ? 0 : length;
}

}  // namespace

std::size_t TextBytes(const char* block, std::size_t fields) {
  std::size_t bytes = 0;
  for (std::size_t f = 0; f < fields; ++f) {
    const std::uint32_t length = LengthAt(block, f);
    if (length != kNull) bytes += length;
  }
  return bytes;
}

namespace {

// EncodedSize, and whether the block's lengths take 32 bits.
std::size_t Measure(std::span<const FieldValue> values, bool& wide, std::size_t& textBytes) {
  wide = false;
  textBytes = 0;
  for (const FieldValue& value : values) {
    if (!value) continue;
    textBytes += value->size();
    // One such value widens the lengths of the whole row. 65535 itself is included because the
    // narrow form reads it as null.
    if (value->size() >= kNull16) wide = true;
    if (value->size() >= kNull) throw std::length_error("A field value is too long");
  }
  return 1 + values.size() * (wide ? 4 : 2) + textBytes;
}

}  // namespace

std::size_t EncodedSize(std::span<const FieldValue> values, std::size_t* textBytes) {
  bool wide = false;
  std::size_t text = 0;
  const std::size_t size = Measure(values, wide, text);
  if (textBytes) *textBytes = text;
  return size;
}

void EncodeAt(char* out, std::span<const FieldValue> values) {
  bool wide = false;
  std::size_t text = 0;
  Measure(values, wide, text);
  // Comes before the loop, as SetLength reads it to place each length.
  out[0] = wide ? 1 : 0;
  char* at = out + 1 + values.size() * (wide ? 4 : 2);
  for (std::size_t f = 0; f < values.size(); ++f) {
    const FieldValue& value = values[f];
    SetLength(out, f, value);
    if (value && !value->empty()) {
      std::memcpy(at, value->data(), value->size());
      at += value->size();
    }
  }
}

std::optional<std::size_t> SplicedSize(const char* block, std::size_t fields, std::size_t field,
                                       std::string_view value) {
  // A wide block stays wide even when its values would now fit the narrow form.
  if (value.size() >= (IsWide(block) ? kNull : kNull16)) return std::nullopt;
  return BlockSize(block, fields) - Held(block, field) + value.size();
}

void SpliceTo(const char* block, std::size_t fields, std::size_t field, std::string_view value, char* out) {
  const Span span = ValueSpan(block, fields, field);
  const std::size_t held = Held(block, field);
  // This copies the header too, with the field's old length, which SetLength corrects at the end.
  std::memcpy(out, block, span.offset);
  if (!value.empty()) std::memcpy(out + span.offset, value.data(), value.size());
  std::memcpy(out + span.offset + value.size(), block + span.offset + held, span.total - span.offset - held);
  SetLength(out, field, value);
}

bool FitsInPlace(const char* block, std::size_t field, FieldValue value) {
  const std::uint32_t held = LengthAt(block, field);
  // The null test is needed because kNull, taken as a length, would admit nearly any value. So a
  // null field takes no text in place, not even an empty one.
  return !value || (held != kNull && value->size() <= held);
}

std::size_t SpliceInPlace(char* block, std::size_t fields, std::size_t field, FieldValue value) {
  const Span span = ValueSpan(block, fields, field);
  const std::size_t held = Held(block, field);
  const std::size_t now = value ? value->size() : 0;
  // The tail slides down over itself, hence memmove. With lengths 3, null and 5, setting field 0
  // to one byte moves the tail from offset 10 to 8 and gives up 2 bytes.
  std::memmove(block + span.offset + now, block + span.offset + held, span.total - span.offset - held);
  if (now > 0) std::memcpy(block + span.offset, value->data(), now);
  SetLength(block, field, value);
  return held - now;
}

}  // namespace editor::row_codec
