// A table file's bytes on their way to the UTF-8 text its reader parses: the form
// they come in (a byte-order mark, UTF-16 without one, a declared encoding), and
// the checks that make sure what is parsed is well-formed text.
//
// Offsets count bytes of the text from its start (after any byte-order mark).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

// How the bytes are to be turned into UTF-8.
enum class TextForm {
  Utf8,          // as they are (a UTF-8 byte-order mark skipped)
  Utf16Little,   // after a mark or, without one, "<" then a NUL
  Utf16Big,      // after a mark or, without one, a NUL then "<"
  Declared,      // the encoding the XML declaration names, not UTF-8
};

struct DetectedForm {
  TextForm form = TextForm::Utf8;
  std::size_t markBytes = 0;  // the byte-order mark to skip
  std::string encoding;       // for Declared: the name as declared
};

// Tells the form from the first bytes; `head` should hold the XML declaration
// when there is one (a kilobyte is plenty).
DetectedForm DetectTextForm(std::string_view head);

// A fault found in the bytes: where (an offset of the text, or of the converted
// text for Converted's) and what.
struct ByteFault {
  std::size_t offset = 0;
  std::string what;
};

// UTF-16 without its mark to UTF-8, appended to `out` as the bytes come in parts
// (a character may be split between them). A lone surrogate is a fault at the
// place it would have gone in the output, which `out` then holds up to; an odd
// last byte is a fault too. After a fault, Feed appends nothing more.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  void Feed(std::string_view bytes, std::string& out);
  void Finish(std::string& out);
  const std::optional<ByteFault>& Fault() const { return fault_; }

 private:
  bool bigEndian_;
  std::string carry_;        // an odd byte, or a high surrogate waiting for its pair
  std::optional<ByteFault> fault_;
};

// The same for UTF-16 text whole.
std::optional<ByteFault> Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out);

// Bytes in `encoding` (an iconv name) to UTF-8; an encoding iconv does not know
// and a byte sequence invalid in it are faults, the latter at the end of what was
// converted before it.
std::optional<ByteFault> DecodeToUtf8(std::string_view bytes, const std::string& encoding, std::string& out);

// Checks text for standard UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF), fed in as many parts as it comes; finds the first invalid
// sequence, a sequence cut off by the text's end included.
class Utf8Check {
 public:
  // `text` continues where the last Feed ended.
  void Feed(std::string_view text);
  // The text ended.
  void Finish();
  const std::optional<ByteFault>& Fault() const { return fault_; }

 private:
  std::size_t offset_ = 0;         // of the next byte fed
  std::string carry_;              // a sequence begun in the last part
  std::optional<ByteFault> fault_;
};

// The first fault of a whole text, as Utf8Check finds it.
std::optional<ByteFault> FirstInvalidUtf8(std::string_view text);

// The first numeric character reference of `text` (outside comments, CDATA
// sections and processing instructions) that stands for no character XML can
// hold: &#0;, a surrogate, or past U+10FFFF.
std::optional<ByteFault> FirstBadReference(std::string_view text);

// A bin.hex value without the white space ADO wraps long ones with: true when it
// holds pairs of hexadecimal digits and white space only; then, when there was
// white space, `stripped` is set and `digits` holds the digits alone.
bool BinHexDigits(std::string_view value, std::string& digits, bool& stripped);

// pugixml stops at a NUL byte, but ADO writes control characters raw, NUL among
// them, in values. ReplaceNuls gives the text with each NUL replaced by one of the
// noncharacters U+FDD0..U+FDEF that neither the text nor any of its character
// references holds, and that placeholder's UTF-8 in `placeholder`; nullopt when
// every one of them is taken.
std::optional<std::string> ReplaceNuls(std::string_view text, std::string& placeholder);

}  // namespace editor
