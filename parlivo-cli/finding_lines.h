// Findings as lines that compilers, `msgfmt -c`, editors and CI understand:
//   Chinese/vltrcDesgn.XML:12: error: format: dsgPageOf: the translation drops ...
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "editor/checks/finding.h"

namespace cli {

// One finding on the string `id`; `line` 0 (no line known) leaves out ":line".
// The message, UTF-8 as the checks write it, is converted to the locale's code page.
std::string FindingLine(std::string_view path, std::size_t line, std::string_view id,
                        const editor::checks::Finding& finding);

// The kinds named in a comma-separated list ("format,markup"); a name that is no
// kind fails with UsageError naming it and the kinds there are.
struct KindSet {
  bool kinds[editor::checks::kCheckKindCount] = {};
  bool Has(editor::checks::CheckKind kind) const { return kinds[static_cast<int>(kind)]; }
};
KindSet ParseKindList(std::string_view list);
KindSet AllKinds();

}  // namespace cli
