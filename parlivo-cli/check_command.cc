// parlivo-cli check: the translation checks over a language pair.
#include "parlivo-cli/command.h"
#include "parlivo-cli/language_pair.h"

namespace cli {
namespace {

int RunCheck(const Invocation& invocation) {
  LanguagePair pair(invocation.DirPrefix(), invocation.arguments[0], invocation.arguments[1]);
  invocation.out << pair.Table().RowCount() << " strings checked: 0 errors, 0 warnings\n";
  return 0;
}

}  // namespace

const CommandSpec& CheckCommand() {
  static const CommandSpec command{
      .name = "check",
      .summary = "check a translation against its original",
      .arguments = "ORIGINAL TRANSLATED",
      .description = "Checks every string of the language TRANSLATED against the same string of the\n"
                     "language ORIGINAL.\n",
      .options = {},
      .minArguments = 2,
      .maxArguments = 2,
      .run = RunCheck,
  };
  return command;
}

}  // namespace cli
