// A finding of the exchange: something about one entry of a translation file that
// the user should see, printed as "path:line: severity: kind: message".
#pragma once

#include <string>

namespace editor::exchange {

enum class Severity { Warning, Error };

struct Finding {
  std::string path;  // the translation file
  int line = 0;      // 0: the place in the file is not known
  Severity severity = Severity::Warning;
  std::string kind;  // one word: "unknown-string", "fuzzy", ...
  std::string message;
};

}  // namespace editor::exchange
