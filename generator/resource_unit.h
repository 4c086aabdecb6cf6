// Kestrix's conversion of one resource file into an Object Pascal unit that embeds
// the file's XML text as the constant resXML and registers it at initialisation.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace generator {

// Told the 1-based number of each input line that is not well-formed UTF-8; such a
// line is written as an empty string.
using BadLineReport = std::function<void(std::size_t lineNumber)>;

// The longest text a string literal may hold between its apostrophes; longer texts are
// written as several literals joined by "+" on the same line.
inline constexpr std::size_t kMaxLiteralBytes = 255;

// The whole unit source for the resource file `input` (its bytes), CR LF line ends.
std::string BuildResourceUnit(std::string_view input, std::string_view unitName,
                              const BadLineReport& onBadLine = {});

// Reads the input file completely, then creates or replaces the output file with the
// unit in one write. The unit name comes from the input path. Fails with EFOpenError
// (input), EFCreateError (output) or EWriteError (short write); an input that cannot
// be read leaves the output untouched.
void ConvertResourceToUnit(const std::string& inputPath, const std::string& outputPath,
                           const BadLineReport& onBadLine = {});

}  // namespace generator
