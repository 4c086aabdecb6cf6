// The table of sub-commands: one line each, in the order --help lists them.
#include "parlivo-cli/command.h"

namespace cli {

const CommandSpec& CheckCommand();  // check_command.cc
const CommandSpec& StatsCommand();  // stats_command.cc
const CommandSpec& ExportCommand();  // export_command.cc
const CommandSpec& ImportCommand();  // import_command.cc
const CommandSpec& PurgeObsoleteCommand();  // purge_obsolete_command.cc
const CommandSpec& TmCommand();  // tm_command.cc
const CommandSpec& PretranslateCommand();  // pretranslate_command.cc

std::span<const CommandSpec* const> Commands() {
  static const CommandSpec* const table[] = {
      &CheckCommand(),
      &StatsCommand(),
      &ExportCommand(),
      &ImportCommand(),
      &PurgeObsoleteCommand(),
      &TmCommand(),
      &PretranslateCommand(),
  };
  return table;
}

}  // namespace cli
