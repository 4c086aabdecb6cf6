/*
 * Builds the main window, runs the given loop on it and shuts it down, turning a failure in the
 * first or last step into a message and exit code 1. Exceptions from the loop itself are not
 * caught here.
 */
#include "editor/ui/parlivo_run.h"

#include <memory>

#include "platform/application_error.h"
#include "platform/program_path.h"

namespace editor {

int RunParlivo(platform::MessageBoxes& boxes, const std::function<int(TMainForm&)>& loop) {
  const std::string module = platform::FileNameOf(platform::ProgramPath());
  std::unique_ptr<TMainForm> form;
  try {
    form = std::make_unique<TMainForm>(platform::ProgramPath(), boxes);
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, module);
    return 1;
  }
  const int exitCode = loop(*form);
  // Called explicitly rather than left to the destructor, so that a failed save can still be shown
  // and change the exit code.
  try {
    form->ShutDown();
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, module);
    return 1;
  }
  return exitCode;
}

}  // namespace editor
