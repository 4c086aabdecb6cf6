// Kestrix's conversion of one resource file into an Object Pascal unit that embeds
// the file's XML text as the constant resXML and registers it at initialisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "generator/unit_source.h"

namespace generator {

// Told the 1-based number of each input line that is not well-formed UTF-8; such a
// line is written as an empty string.
using BadLineReport = std::function<void(std::size_t lineNumber)>;

// Builds the unit while the resource file's bytes come in, and hands the unit's
// bytes on in order, in pieces of about a megabyte. Lines are split as a Text list
// splits them (CR LF, CR, LF; the first byte 0 ends the text), a blank line is left
// out, and every other line becomes a string line of its text converted from UTF-8
// to the code page.
//
// Memory holds one piece of output and the line being read, unless the line is
// longer than `longLine` bytes and the input can be read again (`reread`): such a
// line is read twice, once to learn whether it is blank and well-formed, once to
// write it, so that memory stays the same whatever the line's length.
class ResourceUnitBuilder {
 public:
  using Output = std::function<void(std::string_view bytes)>;
  // Reads `length` bytes of the input from `offset` again, handing them to `piece`.
  using Reread = std::function<void(std::uint64_t offset, std::uint64_t length,
                                    const std::function<void(std::string_view)>& piece)>;
  static constexpr std::size_t kLongLine = 1 << 20;

  // Starts with the head, for the unit `unitName`.
  ResourceUnitBuilder(std::string_view unitName, Output output, BadLineReport onBadLine = {}, Reread reread = {},
                      std::size_t longLine = kLongLine);
  ~ResourceUnitBuilder();
  ResourceUnitBuilder(const ResourceUnitBuilder&) = delete;
  ResourceUnitBuilder& operator=(const ResourceUnitBuilder&) = delete;

  // The next bytes of the input, cut anywhere. False once a byte 0 has ended the
  // text: nothing after it counts, so the rest need not be read.
  bool Feed(std::string_view bytes);
  // Takes the last line and the tail, and hands on what is left.
  void Finish();

 private:
  struct LongLine;  // a line too long to hold: what its first reading learns

  void TakeLine(std::string_view line);
  void CheckLongLine(std::string_view bytes);
  void CheckLongPiece(std::string_view piece);
  void TakeLongLine(std::uint64_t end);
  void FlushIfFull();

  Output output_;
  BadLineReport onBadLine_;
  Reread reread_;
  std::size_t longLine_;
  std::string out_;      // unit bytes not yet handed on
  std::string partial_;  // the start of a line whose end has not come yet
  std::unique_ptr<LongLine> long_;  // the line being read, when it is too long to hold
  std::u16string chars_;          // scratch for decoding
  std::uint64_t fed_ = 0;         // bytes fed before the current piece
  std::size_t lineNumber_ = 0;
  bool skipLf_ = false;  // the last piece ended with a CR: an LF first is part of its break
  bool ended_ = false;   // a byte 0 was met
  bool utf8CodePage_;
};

// The whole unit source for the resource file `input` (its bytes), CR LF line ends.
std::string BuildResourceUnit(std::string_view input, std::string_view unitName,
                              const BadLineReport& onBadLine = {});

// Reads the input file to its end (or its first byte 0), a line too long to hold
// twice, while writing the unit to a temporary file beside the output, which then replaces the output at once: an
// input that cannot be read, or a write that fails, leaves any previous output as it
// was. An output that is a device or a pipe is written in place. The unit name comes
// from the input path. Fails with EFOpenError (the input cannot be opened, or is not
// a regular file), EReadError, EFCreateError (the output) or EWriteError.
void ConvertResourceToUnit(const std::string& inputPath, const std::string& outputPath,
                           const BadLineReport& onBadLine = {});

}  // namespace generator
