// The UTF-8 decoder and the Text conversions both ways, under UTF-8, CP936 and CP1252.
//
// Checked: a failed decode leaves nothing; a decode re-encodes to bytes that decode
// to the same characters, and strict UTF-8 re-encodes to itself; Utf8ToText agrees
// with the decoder about well-formedness; under a UTF-8 code page its result is
// always strict UTF-8; TextToUtf8 always gives bytes that decode; one Text -> UTF-8
// -> Text pass is stable on a second pass; a cut at a width never splits a character;
// every vector scan of IsStrictUtf8 the processor has agrees with the byte loop.
#include <string>

#include "fuzz_check.h"
#include "text/code_page.h"
#include "text/utf8.h"
#include "text/utf8_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  text::ScopedCodePage codePage(fuzz::CodePageOf(data[0]));
  const std::string_view bytes = fuzz::Bytes(data + 1, size - 1);

  std::u16string chars;
  const bool decoded = text::DecodeUtf8(bytes, chars);
  const bool strict = text::IsStrictUtf8(bytes);
  using text::utf8_scan::Unit;
  FUZZ_CHECK(strict == text::utf8_scan::IsStrictUtf8By(Unit::kBytes, bytes));
  for (Unit unit : {Unit::kSsse3, Unit::kAvx2}) {
    if (text::utf8_scan::Supported(unit)) FUZZ_CHECK(text::utf8_scan::IsStrictUtf8By(unit, bytes) == strict);
  }
  if (strict) FUZZ_CHECK(decoded);
  if (!decoded) {
    FUZZ_CHECK(chars.empty());
  } else {
    FUZZ_CHECK(chars.size() <= bytes.size());
    const std::string encoded = text::EncodeUtf8(chars);
    std::u16string again;
    FUZZ_CHECK(text::DecodeUtf8(encoded, again));
    FUZZ_CHECK(again == chars);
    if (strict) FUZZ_CHECK(encoded == bytes);
  }

  bool wellFormed = !decoded;
  const text::Text converted = text::Utf8ToText(bytes, &wellFormed);
  FUZZ_CHECK(wellFormed == decoded);
  if (!wellFormed) FUZZ_CHECK(converted.empty());
  if (text::CodePageIsUtf8()) {
    FUZZ_CHECK(text::IsStrictUtf8(converted));
    if (strict) FUZZ_CHECK(converted == bytes);
  }

  // The same bytes taken as Text of the code page.
  const std::string utf8 = text::TextToUtf8(bytes);
  std::u16string back;
  FUZZ_CHECK(text::DecodeUtf8(utf8, back));
  bool backWellFormed = false;
  const text::Text once = text::Utf8ToText(utf8, &backWellFormed);
  FUZZ_CHECK(backWellFormed);
  FUZZ_CHECK(text::Utf8ToText(text::TextToUtf8(once)) == once);
  if (text::CodePageIsUtf8() && strict) FUZZ_CHECK(once == bytes);

  // Cutting at a width keeps whole characters of the code page.
  const std::size_t width = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
  const std::string_view cut = text::CutToWidth(bytes, width);
  if (bytes.size() <= width) {
    FUZZ_CHECK(cut == bytes);
  } else {
    FUZZ_CHECK(cut.size() <= width);
    FUZZ_CHECK(bytes.substr(0, cut.size()) == cut);
    // The longest such cut: the next character would not fit.
    FUZZ_CHECK(cut.size() + text::CharLengthAt(bytes, cut.size()) > width);
  }
  std::size_t pos = 0;
  while (pos < cut.size()) {
    const std::size_t length = text::CharLengthAt(bytes, pos);
    FUZZ_CHECK(length >= 1 && pos + length <= bytes.size());
    pos += length;
  }
  FUZZ_CHECK(pos == cut.size());
  return 0;
}
