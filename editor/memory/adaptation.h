// Near repeats: an original that differs from one the memory holds only in its
// accelerator, its closing mark (":", "...", "." and their full-width forms) or the
// brackets around the whole text has the memory's translation adapted to it:
//
//   accelerator  moved onto the same letter where the translation has it ("&amp;Save"
//                -> "E&amp;xport" turns "&amp;Exportieren" into "E&amp;xportieren", a
//                word's first letter preferred); where it has no such letter, kept
//                where the translation had it, else on its first letter; a Chinese
//                or Japanese translation takes the "(&amp;X)" form; dropped when the
//                new original has none
//   closing mark the new original's, in full-width form for Chinese and Japanese
//                ("：", "。"), instead of the translation's
//   brackets     put around the translation, or taken off, as the new original has them
//
// What the memory's translation does beyond the difference stays as it is.
#pragma once

#include <string>
#include <string_view>

#include "editor/memory/tokens.h"

namespace editor::memory {

// The text without its accelerator mark, its closing mark and the brackets around
// it: two originals with equal cores are near repeats. `accelerator` is the text's
// own, as Tokenize found it.
std::string CoreOf(std::string_view stored, const Accelerator& accelerator);

// The translation of `matchedOriginal` adapted to `newOriginal`, whose cores are
// equal. Texts in the stored form.
std::string Adapt(std::string_view newOriginal, std::string_view matchedOriginal, std::string_view translation);

}  // namespace editor::memory
