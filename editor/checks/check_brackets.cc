// brackets: the translation's ( ) [ ] { } pair up as the original's do, the
// full-width "（）［］｛｝" counting as their equals (a "（" may close with ")");
// the "(&X)" accelerator form is the accelerator's, not the text's. Brackets a
// translation adds in pairs are its own style and pass.
#include <array>
#include <string>

#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

char32_t HalfWidth(char32_t c) {
  switch (c) {
    case 0xFF08: return U'(';
    case 0xFF09: return U')';
    case 0xFF3B: return U'[';
    case 0xFF3D: return U']';
    case 0xFF5B: return U'{';
    case 0xFF5D: return U'}';
    default: return c;
  }
}

// What is wrong with the brackets of `chars`: empty when they pair up.
std::string BracketFault(std::u32string_view chars) {
  static constexpr std::array<std::pair<char32_t, char32_t>, 3> kPairs = {{{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}}};
  std::u32string open;  // the brackets not closed yet, innermost last
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = HalfWidth(chars[i]);
    // "(&X)": an accelerator in the form Chinese and Japanese texts give it.
    if (c == U'(' && i + 3 < chars.size() && chars[i + 1] == U'&' && chars[i + 2] != U'&' &&
        HalfWidth(chars[i + 3]) == U')') {
      i += 3;
      continue;
    }
    for (const auto& [opening, closing] : kPairs) {
      if (c == opening) open.push_back(opening);
      if (c != closing) continue;
      if (open.empty() || open.back() != opening) {
        return std::string("a '") + static_cast<char>(closing) + "' closes no '" + static_cast<char>(opening) + "'";
      }
      open.pop_back();
    }
  }
  if (!open.empty()) return std::string("a '") + static_cast<char>(open.back()) + "' is never closed";
  return {};
}

}  // namespace

void CheckBrackets(const ReadPair& pair, Findings& findings) {
  const std::string fault = BracketFault(pair.translated.chars);
  if (fault.empty() || !BracketFault(pair.original.chars).empty()) return;
  findings.push_back({CheckKind::Brackets, Severity::Warning, "the brackets do not pair up: " + fault});
}

}  // namespace editor::checks
