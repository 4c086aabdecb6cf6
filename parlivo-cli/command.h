// A sub-command of parlivo-cli: what it is called, what it takes, and the function
// that runs it. The frame (cli.h) parses the command line against this description,
// so every sub-command accepts and refuses options the same way.
//
// Adding a sub-command: a file <name>_command.cc that defines
//   const CommandSpec& <Name>Command();
// and its line in the table of command_table.cc.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// An option of a sub-command besides the common --dir and --help: a flag
// ("--quiet") when `valueName` is empty, otherwise it takes one value, given as
// "--name VALUE" or "--name=VALUE".
struct OptionSpec {
  std::string_view name;       // without the leading "--"
  std::string_view valueName;  // "FILE"; empty for a flag
  std::string_view help;       // one line for --help
};

struct Invocation;

struct CommandSpec {
  std::string_view name;         // "check"
  std::string_view summary;      // one line for the program's --help
  std::string_view arguments;    // the positional part of the usage line: "ORIGINAL TRANSLATED"
  std::string_view description;  // the paragraphs of the sub-command's --help, lines ended by "\n"
  std::span<const OptionSpec> options;
  std::size_t minArguments = 0;
  std::size_t maxArguments = 0;
  // Whether it writes the language folders' resource files. Such a command takes the
  // editors' lock on DIR (editor/logic/editor_lock.h) before it runs, unless given
  // --dry-run, and holds it to its end: while an editor works on DIR it is refused
  // with exit status 2, and no editor starts on DIR while it runs.
  bool writesResourceFiles = false;
  // Runs the sub-command; returns the exit status (0 fine, 1 findings of severity
  // error). A usage fault is reported by throwing UsageError, a file fault by
  // throwing a platform::Exception: the frame turns both into exit status 2.
  int (*run)(const Invocation&) = nullptr;
};

// What the frame hands a sub-command once its command line was parsed.
struct Invocation {
  const CommandSpec& command;
  // The folder holding the language folders, as given ("." by default); Path()
  // joins names to it.
  std::string dir;
  std::vector<std::string> arguments;             // positional, in order
  std::map<std::string, std::string> options;    // given options by name; "" for flags
  std::ostream& out;
  std::ostream& err;

  bool Has(std::string_view option) const { return options.count(std::string(option)) != 0; }
  // The option's value, or `fallback` when it was not given.
  std::string Value(std::string_view option, std::string fallback = {}) const;
  // The folder with a trailing "/", as the language folders' parent: "" for the
  // current folder, so that paths in messages stay as short as the user typed them.
  std::string DirPrefix() const;
};

// A command line the sub-command cannot take: the frame prints
//   parlivo-cli <command>: <message>
//   usage: parlivo-cli <command> [--dir DIR] ...
// on standard error and exits with status 2.
class UsageError : public std::exception {
 public:
  explicit UsageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The sub-commands in the order --help lists them.
std::span<const CommandSpec* const> Commands();

}  // namespace cli
