// The Kestrix program as a function, so tests can run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace generator {

inline constexpr const char* kUsage = "Kestrix xmlfile [pasfile]";

// Runs Kestrix on `arguments` (program path first, as ArgumentsFromArgv gives them):
// one or two arguments convert, any other count shows the usage box. Failures show
// the "Application Error" box naming `programFileName`. Lines that are not
// well-formed UTF-8 are reported on `warnings`. Returns the exit code: 0 after a
// conversion or the usage box, 1 after the error box.
int RunKestrix(const std::vector<std::string>& arguments, const std::string& programFileName,
               platform::MessageBoxes& boxes, std::ostream& warnings);

}  // namespace generator
