/*
 * Picks the input and output paths from the arguments, runs the conversion and turns a
 * std::exception from it into the error box and exit code 1.
 */
#include "generator/kestrix.h"

#include <exception>

#include "generator/resource_unit.h"
#include "generator/unit_name.h"
#include "platform/application_error.h"

namespace generator {

int RunKestrix(const std::vector<std::string>& arguments, const std::string& programFileName,
               platform::MessageBoxes& boxes, std::ostream& warnings) {
  // The program path is not counted, and an empty list is caught first because size() - 1 would
  // wrap around.
  const std::size_t count = arguments.empty() ? 0 : arguments.size() - 1;
  if (count != 1 && count != 2) {
    platform::MessageBoxRequest usage;
    usage.text = kUsage;
    boxes.Show(usage);
    return 0;
  }
  const std::string& input = arguments[1];
  // An input of a.XML alone writes a.Pas beside it.
  const std::string output = count == 2 ? arguments[2] : DefaultOutputPath(input);
  try {
    ConvertResourceToUnit(input, output, [&](std::size_t lineNumber) {
      warnings << programFileName << ": " << input << ": line " << lineNumber
               << " is not well-formed UTF-8; it is written as an empty string\n";
    });
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, programFileName);
    return 1;
  }
  return 0;
}

}  // namespace generator
