// half-width-colon: a Chinese or Japanese translation that ends with a colon ends
// with the full-width "：", as the punctuation check takes as the original's ":".
#include "editor/checks/characters.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {

void CheckHalfWidthColon(const ReadPair& pair, Findings& findings) {
  if (!pair.cjk) return;
  std::u32string_view chars = pair.translated.chars;
  while (!chars.empty() && IsBlank(chars.back())) chars.remove_suffix(1);
  if (chars.empty() || chars.back() != U':') return;
  findings.push_back({CheckKind::HalfWidthColon, Severity::Warning,
                      "the Chinese or Japanese text ends with the half-width ':'; write the full-width '：'"});
}

}  // namespace editor::checks
