// format: the translation must take the same Format arguments as its original,
// each of a kind Format accepts for it; Delphi's Format raises at run time
// otherwise, or shows the wrong value.
#include <algorithm>
#include <vector>

#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

// The first use of each argument; a text has a handful of specifiers at most,
// so a plain search beats any map.
const FormatUse* FirstUse(const FormatSpecifiers& specifiers, std::size_t argument) {
  for (const FormatUse& use : specifiers.uses) {
    if (use.argument == argument) return &use;
  }
  return nullptr;
}

bool IsFirstUse(const FormatSpecifiers& specifiers, const FormatUse& use) { return FirstUse(specifiers, use.argument) == &use; }

std::string Argument(std::size_t index) { return "argument " + std::to_string(index); }

}  // namespace

void CheckFormat(const ReadPair& pair, Findings& findings) {
  const FormatSpecifiers& original = pair.originalFormat;
  const FormatSpecifiers& translated = pair.translatedFormat;
  // An original that Format would refuse is no Format string ("100%").
  if (original.malformed) return;
  if (!original.anyPercent && !translated.anyPercent) return;
  auto add = [&](std::string message) { findings.push_back({CheckKind::Format, Severity::Error, std::move(message)}); };
  if (translated.malformed && original.anyPercent) {
    add("'" + *translated.malformed + "' is no Format specifier and makes Format fail; write %% for a percent sign");
  }
  if (original.dynamicIndex || translated.dynamicIndex) return;  // arguments known only at run time
  // In argument order, as Delphi's indexes count them.
  std::vector<const FormatUse*> originalUses, translatedUses;
  for (const FormatUse& use : original.uses) {
    if (IsFirstUse(original, use)) originalUses.push_back(&use);
  }
  for (const FormatUse& use : translated.uses) {
    if (IsFirstUse(translated, use)) translatedUses.push_back(&use);
  }
  auto byArgument = [](const FormatUse* a, const FormatUse* b) { return a->argument < b->argument; };
  std::sort(originalUses.begin(), originalUses.end(), byArgument);
  std::sort(translatedUses.begin(), translatedUses.end(), byArgument);
  for (const FormatUse* use : originalUses) {
    const FormatUse* found = FirstUse(translated, use->argument);
    if (!found) {
      add("the translation drops " + use->specifier + " (" + Argument(use->argument) + ") of the original");
    } else if (found->kind != use->kind) {
      add(found->specifier + " takes " + std::string(ArgumentKindName(found->kind)) + " where " + use->specifier +
          " of the original takes " + std::string(ArgumentKindName(use->kind)) + " (" + Argument(use->argument) + ")");
    }
  }
  for (const FormatUse* use : translatedUses) {
    if (!FirstUse(original, use->argument)) {
      add(use->specifier + " of the translation takes " + Argument(use->argument) + ", which the original does not pass");
    }
  }
}

}  // namespace editor::checks
