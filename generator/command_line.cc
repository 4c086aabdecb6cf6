/*
 * Builds the argument list that RunKestrix takes, either from one raw command line or from argv.
 * Both ways stop at the first empty argument, so neither list holds an empty string.
 */
#include "generator/command_line.h"

#include "text/code_page.h"

namespace generator {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  std::string_view line = commandLine.substr(0, commandLine.find('\0'));
  const std::size_t n = line.size();
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };

  std::vector<std::string> arguments;
  std::size_t pos = 0;
  for (;;) {
    while (pos < n) {
      if (isBlank(line[pos])) {
        ++pos;
      } else if (line[pos] == '"' && pos + 1 < n && line[pos + 1] == '"') {
        pos += 2;
      } else {
        break;
      }
    }
    std::string argument;
    bool quoted = false;
    while (pos < n) {
      std::size_t length = text::CharLengthAt(line, pos);
      if (length > 1) {
        argument.append(line.substr(pos, length));
        pos += length;
        continue;
      }
      char c = line[pos];
      if (c == '"') {
        // A quote only flips the state, so a"b c"d comes out as the single argument ab cd.
        quoted = !quoted;
      } else if (!quoted && isBlank(c)) {
        break;
      } else {
        argument.push_back(c);
      }
      ++pos;
    }
    // Empty means the line ran out or ended in a lone quote.
    if (argument.empty()) break;
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::vector<std::string> ArgumentsFromArgv(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc && argv[i] != nullptr && argv[i][0] != '\0'; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace generator
