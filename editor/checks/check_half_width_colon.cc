// half-width-colon: a Chinese or Japanese translation that ends with a colon ends
// with the full-width "：", as the punctuation check takes as the original's ":";
// unless the original, Chinese or Japanese itself, ends with the half-width one.
#include "editor/checks/characters.h"
#include "editor/checks/pair_checks.h"

namespace editor::checks {

namespace {

bool EndsWithColon(std::u32string_view chars) {
  while (!chars.empty() && IsBlank(chars.back())) chars.remove_suffix(1);
  return !chars.empty() && chars.back() == U':';
}

}  // namespace

void CheckHalfWidthColon(const ReadPair& pair, Findings& findings) {
  if (!pair.cjk || !EndsWithColon(pair.translated.chars)) return;
  if (pair.original.hasCjk && EndsWithColon(pair.original.chars)) return;
  findings.push_back({CheckKind::HalfWidthColon, Severity::Warning,
                      "the Chinese or Japanese text ends with the half-width ':'; write the full-width '：'"});
}

}  // namespace editor::checks
