#include "editor/ui/parlivo_run.h"

#include <iostream>
#include <memory>

#include "editor/logic/editor_lock.h"
#include "platform/abrupt_end.h"
#include "platform/application_error.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/program_path.h"

namespace editor {
namespace {

// Another editor works on this folder: say so, and leave every file to it.
void ShowFolderInUse(platform::MessageBoxes& boxes, const std::string& tableFile, const std::string& module) {
  platform::MessageBoxRequest request;
  request.text = "Another Parlivo is already working on the files in \"" +
                 platform::AbsolutePath(platform::FolderOf(tableFile)) +
                 "\".\n\nClose it first. This one ends without reading or changing anything.";
  request.title = platform::ApplicationTitle(module);
  request.icon = platform::MessageIcon::Warning;
  boxes.Show(request);
}

}  // namespace

int RunParlivo(platform::MessageBoxes& boxes, const std::function<int(TMainForm&)>& loop) {
  const std::string module = platform::FileNameOf(platform::ProgramPath());
  const std::string tableFile = platform::WithExtension(platform::ProgramPath(), ".XML");
  // Taken before anything is read, so that a second editor reads nothing either.
  platform::FolderLock lock;
  if (TakeEditorLock(lock, tableFile) == platform::FolderLock::Result::kHeldElsewhere) {
    ShowFolderInUse(boxes, tableFile, module);
    return 1;
  }

  std::unique_ptr<TMainForm> form;
  try {
    form = std::make_unique<TMainForm>(platform::ProgramPath(), boxes);
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, module);
    return 1;
  }
  int exitCode = 0;
  {
    // The display went away, or a library ended the process: save what the close
    // would have saved. No window is left to show a failure in: it goes to stderr.
    platform::AbruptEndGuard saveAtAbruptEnd(module, [&form] { form->ShutDown(); });
    exitCode = loop(*form);
  }
  try {
    form->ShutDown();
  } catch (const std::exception& failure) {
    platform::ShowApplicationError(boxes, failure, module);
    return 1;
  }
  return exitCode;
}

}  // namespace editor
