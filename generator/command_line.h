// Kestrix's command line: "Kestrix xmlfile [pasfile]".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace generator {

// Splits a whole command line, program path first, the way a platform that hands
// the command line as one text does:
// - before an argument, characters 1 to 32 are skipped, and so is a pair of double
//   quotes ("" yields no argument); a byte 0 ends the command line;
// - an argument runs to the next character of 32 or less outside quotes; a double
//   quote opens a stretch that runs to the next double quote or the end; the quotes
//   are dropped, and touching stretches form one argument; a backslash is ordinary;
// - the line is stepped in whole characters of the code page, so a double-byte
//   character's second byte is never taken for a quote or a blank;
// - an argument that comes out empty ends the list and is not part of it.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// argv as POSIX hands it, up to the first empty argument (which ends the counting).
std::vector<std::string> ArgumentsFromArgv(int argc, const char* const* argv);

}  // namespace generator
