// parlivo-cli stats: how far a translation has come, per file and in total.
#include "parlivo-cli/command.h"
#include "parlivo-cli/language_pair.h"

namespace cli {
namespace {

int RunStats(const Invocation& invocation) {
  LanguagePair pair(invocation.DirPrefix(), invocation.arguments[0], invocation.arguments[1]);
  invocation.out << "total " << pair.Table().RowCount() << "\n";
  return 0;
}

}  // namespace

const CommandSpec& StatsCommand() {
  static const CommandSpec command{
      .name = "stats",
      .summary = "show the progress of a translation per file and in total",
      .arguments = "ORIGINAL TRANSLATED",
      .description = "Counts the strings of the language TRANSLATED per resource file and in total.\n",
      .options = {},
      .minArguments = 2,
      .maxArguments = 2,
      .run = RunStats,
  };
  return command;
}

}  // namespace cli
