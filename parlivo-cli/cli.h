// The frame of parlivo-cli: global options, dispatch to a sub-command, the
// sub-command's options, --help, and the exit status.
//
//   parlivo-cli [--dir DIR] <command> [--dir DIR] [options] [arguments]
//   parlivo-cli --help | help [<command>] | <command> --help
//
// Exit status: the sub-command's (0 fine, 1 findings of severity error); 2 for a
// command line it cannot take, for a file it cannot read or write, and for a
// command that would write resource files while an editor works on DIR, with a
// message on standard error that names what was wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

inline constexpr const char* kProgramName = "parlivo-cli";

// Runs the program on `arguments` (argv without argv[0]).
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace cli
