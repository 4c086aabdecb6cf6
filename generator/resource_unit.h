// Kestrix's conversion of one resource file into an Object Pascal unit that embeds
// the file's XML text as the constant resXML and registers it at initialisation.
#pragma once

#include <cstddef>
#include <functional>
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
// to the code page. Memory holds one piece of output and the line being read.
class ResourceUnitBuilder {
 public:
  using Output = std::function<void(std::string_view bytes)>;

  // Starts with the head, for the unit `unitName`.
  ResourceUnitBuilder(std::string_view unitName, Output output, BadLineReport onBadLine = {});
  ResourceUnitBuilder(const ResourceUnitBuilder&) = delete;
  ResourceUnitBuilder& operator=(const ResourceUnitBuilder&) = delete;

  // The next bytes of the input, cut anywhere. False once a byte 0 has ended the
  // text: nothing after it counts, so the rest need not be read.
  bool Feed(std::string_view bytes);
  // Takes the last line and the tail, and hands on what is left.
  void Finish();

 private:
  void TakeLine(std::string_view line);
  void FlushIfFull();

  Output output_;
  BadLineReport onBadLine_;
  std::string out_;      // unit bytes not yet handed on
  std::string partial_;  // the start of a line whose end has not come yet
  std::size_t lineNumber_ = 0;
  bool skipLf_ = false;  // the last piece ended with a CR: an LF first is part of its break
  bool ended_ = false;   // a byte 0 was met
  bool utf8CodePage_;
};

// The whole unit source for the resource file `input` (its bytes), CR LF line ends.
std::string BuildResourceUnit(std::string_view input, std::string_view unitName,
                              const BadLineReport& onBadLine = {});

// Reads the input file to its end (or its first byte 0) while writing the unit to a
// temporary file beside the output, which then replaces the output at once: an
// input that cannot be read, or a write that fails, leaves any previous output as it
// was. An output that is a device or a pipe is written in place. The unit name comes
// from the input path. Fails with EFOpenError (the input cannot be opened, or is not
// a regular file), EReadError, EFCreateError (the output) or EWriteError.
void ConvertResourceToUnit(const std::string& inputPath, const std::string& outputPath,
                           const BadLineReport& onBadLine = {});

}  // namespace generator
