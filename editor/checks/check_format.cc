// format: the translation must take the same Format arguments as its original,
// each of a kind Format accepts for it; Delphi's Format raises at run time
// otherwise, or shows the wrong value.
#include <map>

#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

// The first use of each argument.
std::map<std::size_t, const FormatUse*> ByArgument(const FormatSpecifiers& specifiers) {
  std::map<std::size_t, const FormatUse*> uses;
  for (const FormatUse& use : specifiers.uses) uses.emplace(use.argument, &use);
  return uses;
}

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
  const auto originalUses = ByArgument(original);
  const auto translatedUses = ByArgument(translated);
  for (const auto& [argument, use] : originalUses) {
    auto found = translatedUses.find(argument);
    if (found == translatedUses.end()) {
      add("the translation drops " + use->specifier + " (" + Argument(argument) + ") of the original");
    } else if (found->second->kind != use->kind) {
      add(found->second->specifier + " takes " + std::string(ArgumentKindName(found->second->kind)) + " where " +
          use->specifier + " of the original takes " + std::string(ArgumentKindName(use->kind)) + " (" +
          Argument(argument) + ")");
    }
  }
  for (const auto& [argument, use] : translatedUses) {
    if (originalUses.count(argument) == 0) {
      add(use->specifier + " of the translation takes " + Argument(argument) + ", which the original does not pass");
    }
  }
}

}  // namespace editor::checks
