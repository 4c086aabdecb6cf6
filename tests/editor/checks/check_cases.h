// Findings written short for tables of cases: "error format", one per finding.
#pragma once

#include <string>
#include <vector>

#include "editor/checks/translation_checker.h"

namespace editor::checks {

inline std::vector<std::string> Short(const Findings& findings) {
  std::vector<std::string> list;
  for (const Finding& f : findings) list.push_back(std::string(SeverityName(f.severity)) + " " + std::string(KindName(f.kind)));
  return list;
}

inline std::string Described(const Findings& findings) {
  std::string text;
  for (const Finding& f : findings) {
    text += std::string(SeverityName(f.severity)) + ": " + std::string(KindName(f.kind)) + ": " + f.message + "\n";
  }
  return text.empty() ? "no findings" : text;
}

}  // namespace editor::checks
