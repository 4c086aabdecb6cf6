// The punctuation a text closes with, as the punctuation check compares it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor::checks {

enum class Closing { None, Period, Colon, Question, Exclamation, Ellipsis };

struct ClosingMark {
  Closing kind = Closing::None;
  std::u32string_view written;  // the mark as the text writes it ("...", "：")
};

// The closing mark of `chars` after trailing blanks. With `fullWidth` (Chinese
// and Japanese text) the full-width forms 。 ． ： ？ ！ and the ellipses … ⋯ count as
// their ASCII equals; "..." and "…" always do. `skipAccelerator` first drops a
// closing "(&X)", where Chinese and Japanese captions put the accelerator.
ClosingMark ClosingOf(std::u32string_view chars, bool fullWidth, bool skipAccelerator);

}  // namespace editor::checks
