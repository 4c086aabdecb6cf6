// Delphi's Format specifiers in a text:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with index, width and precision as decimal digits or "*" (taken from the next
// argument, an integer), the type one of d u e f g n m p s x in either case, and
// "%%" a percent sign. An index sets the argument that the specifier and those
// after it take, so indexes make reordering legal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::checks {

// What Format accepts for an argument.
enum class ArgumentKind { Integer, Float, Pointer, String };

struct FormatUse {
  std::size_t argument;  // 0-based, as Delphi's indexes count
  ArgumentKind kind;
  std::string specifier;  // as written: "%0:s", "%*d" (for the "*", the whole specifier)
};

struct FormatSpecifiers {
  std::vector<FormatUse> uses;  // in the order Format takes them
  bool anyPercent = false;      // the text holds a "%" at all
  bool dynamicIndex = false;    // an index given as "*": its argument is only known at run time
  // The first "%" that starts no specifier, as written up to where it fails.
  std::optional<std::string> malformed;
};

FormatSpecifiers ParseFormatSpecifiers(std::u32string_view text);
// The same into `into`, reusing its buffers.
void ParseFormatSpecifiers(std::u32string_view text, FormatSpecifiers& into);

std::string_view ArgumentKindName(ArgumentKind kind);  // "an integer", "a float", ...

}  // namespace editor::checks
