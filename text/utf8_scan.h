// The ways IsStrictUtf8 can scan, each reachable by itself so that tests and the fuzz
// target can hold every one against the plain byte loop. Not for other callers: use
// text::IsStrictUtf8, which picks the fastest scan the processor has, once.
//
// Every scan gives IsStrictUtf8's answer for every input of any length; a vector
// scan takes whole blocks and leaves the rest, from the last character that starts
// in them, to the byte loop.
#pragma once

#include <string_view>

namespace text::utf8_scan {

enum class Unit {
  kBytes,  // the byte loop, everywhere
  kSsse3,  // 16-byte blocks (x86 with SSSE3)
  kAvx2,   // 32-byte blocks (x86 with AVX2)
};

// True when this build and this processor can run `unit`.
bool Supported(Unit unit);

// IsStrictUtf8 by `unit`, which must be Supported.
bool IsStrictUtf8By(Unit unit, std::string_view bytes);

// The unit IsStrictUtf8 uses for an input long enough for a vector scan.
Unit Chosen();

}  // namespace text::utf8_scan
