/*
 * Turns an argument list into one call of a sub-command's function and an exit status. Run
 * consumes the options before the command name, finds the command in the table and hands the rest
 * to RunCommand. That fills an Invocation by the command's own option list, checks the argument
 * counts and the folder, takes the editors' lock for a command that writes, and calls the
 * function. Faults travel as exceptions to the handlers in Run, which print to `err` and return 2.
 * Help goes to `out` and returns 0 before the folder is looked at.
 */
#include "parlivo-cli/cli.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <string_view>

#include "editor/logic/editor_lock.h"
#include "parlivo-cli/command.h"
#include "platform/failures.h"
#include "platform/files.h"

namespace cli {
namespace {

// Shared by usage faults, file failures and a refused lock, so a caller of the program tells them
// apart by the message.
constexpr int kUsageStatus = 2;
constexpr std::string_view kDirHelp = "the folder that holds the language folders (default: the current folder)";

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec* command : Commands()) {
    if (command->name == name) return command;
  }
  return nullptr;
}

std::string UsageLine(const CommandSpec& command) {
  std::string line = std::string("usage: ") + kProgramName + " " + std::string(command.name) + " [--dir DIR]";
  if (!command.options.empty()) line += " [options]";
  if (!command.arguments.empty()) line += " " + std::string(command.arguments);
  return line;
}

void PrintOption(std::ostream& out, std::string_view left, std::string_view help) {
  std::string column = "  " + std::string(left);
  // Help texts start at column 24: "--dir DIR" makes 11 characters and is padded. A left part of
  // 22 characters or more already fills the column, so two spaces keep it apart from its help.
  if (column.size() < 24) column.resize(24, ' ');
  else column += "  ";
  out << column << help << "\n";
}

void PrintCommandHelp(const CommandSpec& command, std::ostream& out) {
  out << UsageLine(command) << "\n\n" << command.description;
  if (!command.description.empty() && command.description.back() != '\n') out << "\n";
  out << "\nOptions:\n";
  PrintOption(out, "--dir DIR", kDirHelp);
  for (const OptionSpec& option : command.options) {
    std::string left = "--" + std::string(option.name);
    if (!option.valueName.empty()) left += " " + std::string(option.valueName);
    PrintOption(out, left, option.help);
  }
  PrintOption(out, "-h, --help", "show this help and exit");
}

void PrintProgramHelp(std::ostream& out) {
  out << "usage: " << kProgramName << " [--dir DIR] <command> [options] [arguments]\n"
      << "       " << kProgramName << " <command> --help\n\n"
      << "The translation editor's logic on the command line, over the language folders\n"
      << "(English/, Chinese/, ...) in DIR, the current folder by default.\n\n"
      << "Commands:\n";
  for (const CommandSpec* command : Commands()) {
    std::string column = "  " + std::string(command->name);
    // At least 12 wide, and at least two spaces after the name: "export" makes 8 characters and is
    // padded to 12, a name of 14 makes 16 and gets 18.
    column.resize(std::max<std::size_t>(column.size() + 2, 12), ' ');
    out << column << command->summary << "\n";
  }
  out << "\nExit status: 0 fine, 1 findings of severity error, 2 a usage or file failure, or an\n"
      << "editor working on DIR for a command that writes resource files.\n";
}

// Reports a command line fault the git way and gives the usage status.
int UsageFault(std::ostream& err, const CommandSpec* command, const std::string& message) {
  err << kProgramName;
  if (command) err << " " << command->name;
  err << ": " << message << "\n";
  // Null until Run has found the command, so a fault before that points to the program's help
  // instead.
  if (command) {
    err << UsageLine(*command) << "\n";
    err << "Try '" << kProgramName << " " << command->name << " --help' for more.\n";
  } else {
    err << "usage: " << kProgramName << " [--dir DIR] <command> [options] [arguments]\n";
    err << "Try '" << kProgramName << " --help' for the commands.\n";
  }
  return kUsageStatus;
}

// Splits "--name=value"; nullopt when there is no "=".
std::optional<std::string> InlineValue(std::string& option) {
  // The first "=" splits: "--original=a=b" gives the value "a=b". "--format=" gives an empty
  // value, which is not the same as nullopt.
  const std::size_t equals = option.find('=');
  if (equals == std::string::npos) return std::nullopt;
  std::string value = option.substr(equals + 1);
  // Cuts the caller's string down to the bare name, which the comparisons after the call rely on.
  option.resize(equals);
  return value;
}

// Takes the value of an option that needs one: inline, or the next argument.
std::string TakeValue(const std::vector<std::string>& arguments, std::size_t& i, std::optional<std::string> inlineValue,
                      const std::string& option) {
  if (inlineValue) return *inlineValue;
  if (i + 1 >= arguments.size()) throw UsageError("option '" + option + "' needs a value");
  // Moves the caller's index onto the value, so its loop does not parse the value again. A value
  // that starts with "-" is taken as it stands.
  return arguments[++i];
}

std::string CheckedDir(const std::string& dir) {
  // DirPrefix reads the last character of the folder, so an empty text must not get past this
  // point.
  if (dir.empty()) throw UsageError("option '--dir' needs a folder, not an empty text");
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    throw UsageError("cannot use --dir '" + dir + "': " + platform::SystemErrorText(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw UsageError("cannot use --dir '" + dir + "': not a folder");
  return dir;
}

// Parses everything from `first` on, then validates, then runs. Faults leave as UsageError for Run
// to report.
int RunCommand(const CommandSpec& command, const std::vector<std::string>& arguments, std::size_t first,
               std::string dir, std::ostream& out, std::ostream& err) {
  Invocation invocation{command, std::move(dir), {}, {}, out, err};
  bool optionsEnded = false;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    // A lone "-" is shorter than 2 and so counts as positional, which lets export take it as
    // standard output.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      invocation.arguments.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      PrintCommandHelp(command, out);
      return 0;
    }
    if (argument.rfind("--", 0) != 0) throw UsageError("unknown option '" + argument + "'");
    std::optional<std::string> inlineValue = InlineValue(argument);
    if (argument == "--dir") {
      // Replaces a --dir given before the command name; the last one wins.
      invocation.dir = TakeValue(arguments, i, inlineValue, argument);
      continue;
    }
    const OptionSpec* known = nullptr;
    for (const OptionSpec& option : command.options) {
      // Compares from position 2 on, as option names are stored without their "--".
      if (argument.compare(2, std::string::npos, option.name) == 0) known = &option;
    }
    if (!known) throw UsageError("unknown option '" + argument + "'");
    if (known->valueName.empty()) {
      if (inlineValue) throw UsageError("option '" + argument + "' takes no value");
      // A flag is stored as "" so that Has finds it by its key. An option given twice keeps its
      // last value.
      invocation.options[std::string(known->name)] = "";
    } else {
      invocation.options[std::string(known->name)] = TakeValue(arguments, i, inlineValue, argument);
    }
  }
  // Counts are checked after the loop, so "export --help" works without its three arguments.
  if (invocation.arguments.size() < command.minArguments) throw UsageError("too few arguments");
  if (invocation.arguments.size() > command.maxArguments) {
    // The index of the first surplus argument: with a maximum of 2 and three given, arguments[2]
    // is named.
    throw UsageError("unexpected argument '" + invocation.arguments[command.maxArguments] + "'");
  }
  // Checked once parsing is over, so a folder that a later --dir replaced is not looked at. It has
  // to come before DirPrefix below.
  invocation.dir = CheckedDir(invocation.dir);
  // Held until the command ends. A dry run writes nothing and needs no lock.
  editor::LanguageFoldersLock lock;
  if (command.writesResourceFiles && !invocation.Has("dry-run") && !lock.Take(invocation.DirPrefix())) {
    err << kProgramName << " " << command.name << ": an editor is working on the language folders in \""
        << platform::AbsolutePath(invocation.dir) << "\": close it first (nothing was written)\n";
    return kUsageStatus;
  }
  return command.run(invocation);
}

}  // namespace

std::string Invocation::Value(std::string_view option, std::string fallback) const {
  auto found = options.find(std::string(option));
  // An option given with an empty value returns "", not the fallback.
  return found == options.end() ? std::move(fallback) : found->second;
}

std::string Invocation::DirPrefix() const {
  if (dir == "." || dir == "./") return "";
  // "po" becomes "po/", while "po/" and "/" stay as they are. Needs a `dir` that is not empty,
  // which CheckedDir sees to.
  return dir.back() == '/' ? dir : dir + "/";
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // Declared outside the try block so that the handlers can name the command once it is known.
  const CommandSpec* command = nullptr;
  try {
    std::string dir = ".";
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
      std::string argument = arguments[i];
      if (argument == "-h" || argument == "--help") {
        PrintProgramHelp(out);
        return 0;
      }
      // The first argument without a leading "-" ends the global options and leaves `i` at the
      // command name.
      if (argument.empty() || argument[0] != '-') break;
      std::optional<std::string> inlineValue = InlineValue(argument);
      // Quotes arguments[i] because InlineValue has already cut "=value" off `argument`.
      if (argument != "--dir") throw UsageError("unknown option '" + arguments[i] + "'");
      dir = TakeValue(arguments, i, inlineValue, argument);
    }
    if (i == arguments.size()) throw UsageError("no command given");
    const std::string& name = arguments[i];
    if (name == "help") {
      if (i + 1 < arguments.size()) {
        const CommandSpec* asked = FindCommand(arguments[i + 1]);
        if (!asked) throw UsageError("'" + arguments[i + 1] + "' is not a command");
        PrintCommandHelp(*asked, out);
      } else {
        PrintProgramHelp(out);
      }
      return 0;
    }
    command = FindCommand(name);
    if (!command) throw UsageError("'" + name + "' is not a command");
    return RunCommand(*command, arguments, i + 1, std::move(dir), out, err);
  } catch (const UsageError& fault) {
    // UsageError derives from std::exception, so this handler must stand before the general one or
    // the usage lines would be lost.
    return UsageFault(err, command, fault.what());
  } catch (const platform::Exception& failure) {
    err << kProgramName << (command ? " " + std::string(command->name) : std::string()) << ": "
        << failure.Message() << "\n";
    return kUsageStatus;
  } catch (const std::exception& failure) {
    err << kProgramName << ": " << failure.what() << "\n";
    return kUsageStatus;
  }
}

}  // namespace cli
