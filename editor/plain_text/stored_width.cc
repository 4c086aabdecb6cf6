/*
 * Measures a stored text in bytes of the code page, words the result for display, and maps a cut
 * at the field's width back to a position in the plain text. The stored form is what gets
 * measured, so one plain "&" costs the five bytes of "&amp;".
 */
#include "editor/plain_text/stored_width.h"

#include <algorithm>
#include <string>

#include "editor/plain_text/plain_text.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace editor::plain_text {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t StoredBytes(std::string_view stored) {
  if (text::CodePageIsUtf8()) return stored.size();
  return text::Utf8ToText(stored).size();
}

WidthUse UseOfWidthByText(std::string_view text, std::size_t width) {
  const std::size_t nul = text.find('\0');
  return WidthUse{nul == std::string_view::npos ? text.size() : nul, width};
}

std::string WidthUse::Counter() const { return std::to_string(bytes) + "/" + std::to_string(width); }

std::string WidthUse::Caption() const {
  std::string caption = std::to_string(bytes) + " / " + std::to_string(width) + " bytes";
  if (!Fits()) caption += ": " + std::to_string(bytes - width) + " too many";
  return caption;
}

// Only for bytes > width: the difference is unsigned and would wrap round for a text that fits.
std::string WidthUse::Refusal() const {
  return "The text takes " + std::to_string(bytes) + " bytes, " + std::to_string(bytes - width) +
         " more than the field's " + std::to_string(width);
}

std::size_t FittingPlainLength(std::string_view stored, std::size_t width) {
  if (StoredBytes(stored) <= width) return ToPlain(stored).text.size();
  // The bytes of `stored` that the cut in the code page keeps: whole characters.
  std::size_t kept = std::min(width, stored.size());
  // The text is longer than width here, so stored[kept] is in range; "aé" at width 2 steps back
  // from the second byte of "é" to 1.
  if (text::CodePageIsUtf8()) {
    while (kept > 0 && IsContinuation(stored[kept])) --kept;
  } else {
    // Character by character: each takes its bytes in the code page ("?" for one
    // it lacks).
    std::size_t used = 0;
    kept = 0;
    while (kept < stored.size()) {
      std::size_t end = kept + 1;
      while (end < stored.size() && IsContinuation(stored[end])) ++end;
      used += text::Utf8ToText(stored.substr(kept, end - kept)).size();
      // Tested before kept moves, so a character that would cross the width is left out whole.
      if (used > width) break;
      kept = end;
    }
  }
  // A cut inside a reference drops its character: "a&amp;" at width 3 gives 1.
  return PlainLengthOfStoredStart(stored, kept);
}

}  // namespace editor::plain_text
