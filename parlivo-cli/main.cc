// parlivo-cli: the editor's logic on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "parlivo-cli/cli.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
  text::InitCodePageFromLocale();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = cli::Run(arguments, std::cout, std::cerr);
  // Flushing first brings a late write error into the stream state; it turns status 0 into 2 and
  // leaves other statuses alone.
  std::cout.flush();
  return std::cout.fail() && status == 0 ? 2 : status;
}
