// The block a row is stored as, written and read in this one place.
//
// A block is a form byte, a length for each field, then the values' bytes one after
// the other in field order. Form 0 has 16-bit lengths, form 1 32-bit ones (for a
// row with a value of 65535 bytes or more); the all-ones length of either form marks
// a null value, so an empty text and a null differ. A block does not hold its field
// count: whoever holds the block knows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace editor {

// A field's value: nullopt is null; otherwise the text, possibly empty.
using FieldValue = std::optional<std::string_view>;

namespace row_codec {

// A length read from a block: kNull for a null value.
inline constexpr std::uint32_t kNull = 0xFFFFFFFF;

inline bool IsWide(const char* block) { return block[0] != 0; }

// The form byte and the lengths before a block's values.
inline std::size_t HeaderBytes(const char* block, std::size_t fields) { return 1 + fields * (IsWide(block) ? 4 : 2); }

inline std::uint32_t LengthAt(const char* block, std::size_t field) {
  if (!IsWide(block)) {
    std::uint16_t length;
    std::memcpy(&length, block + 1 + 2 * field, 2);
    return length == 0xFFFF ? kNull : length;
  }
  std::uint32_t length;
  std::memcpy(&length, block + 1 + 4 * field, 4);
  return length;
}

inline FieldValue Get(const char* block, std::size_t fields, std::size_t field) {
  std::size_t offset = HeaderBytes(block, fields);
  for (std::size_t f = 0; f < field; ++f) {
    const std::uint32_t length = LengthAt(block, f);
    if (length != kNull) offset += length;
  }
  const std::uint32_t length = LengthAt(block, field);
  if (length == kNull) return std::nullopt;
  return std::string_view(block + offset, length);
}

// The first values.size() values (at most `fields`) at once.
inline void GetAll(const char* block, std::size_t fields, std::span<FieldValue> values) {
  std::size_t offset = HeaderBytes(block, fields);
  for (std::size_t f = 0; f < fields && f < values.size(); ++f) {
    const std::uint32_t length = LengthAt(block, f);
    if (length == kNull) {
      values[f] = std::nullopt;
    } else {
      values[f] = std::string_view(block + offset, length);
      offset += length;
    }
  }
}

// The bytes of the values a block holds, and of the whole block.
std::size_t TextBytes(const char* block, std::size_t fields);
inline std::size_t BlockSize(const char* block, std::size_t fields) {
  return HeaderBytes(block, fields) + TextBytes(block, fields);
}

// The bytes of the block for `values` (one a field), and of the values in it.
// Throws std::length_error for a value of 4 GiB or more.
std::size_t EncodedSize(std::span<const FieldValue> values, std::size_t* textBytes = nullptr);
// Writes the block for `values` at `out`, EncodedSize(values) bytes.
void EncodeAt(char* out, std::span<const FieldValue> values);

// ---- One field set in an existing block -----------------------------------------
// The size of `block` with `field` set to `value`; nullopt when its form cannot hold
// the new value (SetField then encodes the row anew).
std::optional<std::size_t> SplicedSize(const char* block, std::size_t fields, std::size_t field,
                                       std::string_view value);
// Writes `block` with `field` set to `value` at `out`, SplicedSize bytes; `out` must
// not overlap `block` nor `value`.
void SpliceTo(const char* block, std::size_t fields, std::size_t field, std::string_view value, char* out);
// True when `field` can be given `value` (or made null) where the block lies: the
// block only shrinks.
bool FitsInPlace(const char* block, std::size_t field, FieldValue value);
// Gives `field` `value` in place (FitsInPlace must hold); `value` must not lie in the
// block. Returns the bytes the block gave up, which stay behind it.
std::size_t SpliceInPlace(char* block, std::size_t fields, std::size_t field, FieldValue value);

}  // namespace row_codec
}  // namespace editor
