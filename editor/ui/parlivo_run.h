// One run of the editor: the main window is built (start-up), `loop` runs while it is
// open, then the shut-down saves. A failure of the start or of the shut-down is shown in
// the "Application Error" box and ends the run with exit code 1.
#pragma once

#include <functional>

#include "editor/ui/ParlivoMainForm.h"
#include "platform/message_box.h"

namespace editor {

int RunParlivo(platform::MessageBoxes& boxes, const std::function<int(TMainForm&)>& loop);

}  // namespace editor
