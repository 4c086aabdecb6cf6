// markup: the translation must load as an XML attribute value, and keep the line
// breaks and tabs its original writes as references.
#include <algorithm>

#include "editor/checks/pair_checks.h"

namespace editor::checks {
namespace {

constexpr std::size_t kFaultsShown = 3;  // a text full of raw "<" needs one line, not fifty

}  // namespace

void CheckMarkupFaults(const AttributeText& translated, Findings& findings) {
  const std::size_t shown = std::min(translated.faults.size(), kFaultsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const MarkupFault& fault = translated.faults[i];
    std::string message = fault.message + " (character " + std::to_string(fault.column) + ")";
    if (i + 1 == shown && translated.faults.size() > shown) {
      message += ", and " + std::to_string(translated.faults.size() - shown) + " more";
    }
    findings.push_back({CheckKind::Markup, Severity::Error, std::move(message)});
  }
}

void CheckKeptBreaks(const ReadPair& pair, Findings& findings) {
  const struct {
    std::size_t AttributeText::*count;
    const char* what;
    const char* reference;
  } kinds[] = {{&AttributeText::lineFeeds, "line breaks", "&#10;"},
               {&AttributeText::carriageReturns, "carriage returns", "&#13;"},
               {&AttributeText::tabs, "tabs", "&#9;"}};
  for (const auto& kind : kinds) {
    const std::size_t original = pair.original.*kind.count;
    const std::size_t translated = pair.translated.*kind.count;
    if (original == translated) continue;
    findings.push_back({CheckKind::Markup, Severity::Error,
                        "the original has " + std::to_string(original) + " " + kind.what + " (" + kind.reference +
                            "), the translation " + std::to_string(translated)});
  }
}

}  // namespace editor::checks
