/*
 * Builds one output line from a finding of the checks, and turns a comma-separated list of names
 * into a KindSet by the same KindName texts those lines show.
 */
#include "parlivo-cli/finding_lines.h"

#include "parlivo-cli/command.h"
#include "text/utf8.h"

namespace cli {

using editor::checks::CheckKind;

std::string FindingLine(std::string_view path, std::size_t line, std::string_view id,
                        const editor::checks::Finding& finding) {
  std::string out(path);
  if (line != 0) out += ":" + std::to_string(line);
  out += ": ";
  out += editor::checks::SeverityName(finding.severity);
  out += ": ";
  out += editor::checks::KindName(finding.kind);
  out += ": ";
  out += id;
  out += ": ";
  out += text::Utf8ToText(finding.message);
  return out;
}

KindSet AllKinds() {
  KindSet all;
  for (bool& kind : all.kinds) kind = true;
  return all;
}

KindSet ParseKindList(std::string_view list) {
  KindSet set;
  std::string known;
  for (int kind = 0; kind < editor::checks::kCheckKindCount; ++kind) known += (kind ? ", " : "") + std::string(editor::checks::KindName(static_cast<CheckKind>(kind)));
  std::size_t start = 0;
  // With "<=" an empty list or a trailing comma still yields one empty name, which is looked up
  // like the others.
  while (start <= list.size()) {
    // Without a further comma the end of the list is used: "format,markup" gives 6, then 13, and
    // `start` becomes 14, which ends the loop.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    bool found = false;
    for (int kind = 0; kind < editor::checks::kCheckKindCount; ++kind) {
      if (editor::checks::KindName(static_cast<CheckKind>(kind)) == name) set.kinds[kind] = found = true;
    }
    if (!found) throw UsageError("'" + std::string(name) + "' is no kind of check; the kinds are " + known);
    start = comma + 1;
  }
  return set;
}

}  // namespace cli
