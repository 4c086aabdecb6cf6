// Runs the window tests on the offscreen platform inside the editor's own application
// object, so failures in handlers reach the default handler as they do in Parlivo.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/ui/parlivo_application.h"
#include "platform/recording_message_boxes.h"
#include "text/code_page.h"
#include "ui_test_support.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  text::SetCodePage("UTF-8");
  editor::ParlivoApplication application(argc, argv);
  platform::RecordingMessageBoxes boxes;
  application.SetMessageBoxes(&boxes);
  editor::testing_support::SetApplicationBoxes(&boxes);
  return RUN_ALL_TESTS();
}
