/*
 * Checks the wording of error boxes and the way they are shown. Failures are turned into text by
 * kind, module, address and message; a recording implementation captures the request so its fields
 * can be compared, and a stream implementation shows what ends up as plain output.
 */
#include "platform/application_error.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <sstream>

#include "platform/failures.h"
#include "platform/recording_message_boxes.h"
#include "platform/stream_message_boxes.h"

namespace platform {
namespace {

TEST(ApplicationErrorText, AddsAFullStopUnlessThereIsOne) {
  // The address is padded to eight hexadecimal digits, and the text ends with a line break after
  // the full stop.
  EXPECT_EQ(ApplicationErrorText("EFOpenError", "Kestrix", 0x0040ABCD, "Cannot open file \"/x\". Denied"),
            "Exception EFOpenError in module Kestrix at 0040ABCD.\nCannot open file \"/x\". Denied.\n");
  EXPECT_EQ(ApplicationErrorText("EWriteError", "Kestrix", 1, "Done."),
            "Exception EWriteError in module Kestrix at 00000001.\nDone.\n");
  // An empty message gets no full stop, only its line break.
  EXPECT_EQ(ApplicationErrorText("Exception", "Kestrix", 1, ""), "Exception Exception in module Kestrix at 00000001.\n\n");
}

TEST(ApplicationError, BoxCarriesKindTitleIconAndAddressOfTheRaisingPlace) {
  RecordingMessageBoxes boxes;
  EFCreateError first("Cannot create file \"/x\". Read-only file system");
  EFCreateError second("other");
  ShowApplicationError(boxes, first, "Kestrix");
  ASSERT_EQ(boxes.shown.size(), 1u);
  const MessageBoxRequest& box = boxes.shown[0];
  EXPECT_EQ(box.title, "Application Error");
  EXPECT_EQ(box.icon, MessageIcon::Stop);
  EXPECT_EQ(box.buttons, MessageButtons::Ok);
  EXPECT_TRUE(box.taskModal);
  // The address changes from build to build, so only its shape is checked.
  EXPECT_TRUE(std::regex_match(box.text, std::regex("Exception EFCreateError in module Kestrix at [0-9A-F]{8}\\.\n"
                                                    "Cannot create file \"/x\"\\. Read-only file system\\.\n")))
      << box.text;
  // Neither failure is thrown, so the address is taken at construction, and two places of
  // construction give two addresses.
  EXPECT_NE(first.CodeAddress(), second.CodeAddress());
}

TEST(ApplicationError, ForeignFailuresGetAKindToo) {
  EXPECT_STREQ(KindNameOf(std::bad_alloc()), "EOutOfMemory");
  // A standard exception without a kind of its own falls back to the general name.
  EXPECT_STREQ(KindNameOf(std::runtime_error("x")), "Exception");
  EXPECT_STREQ(KindNameOf(EWriteError("Stream write error")), "EWriteError");
}

// The last character is compared with the dot by its code, so ')' and '!' get no full stop
// although '?' does. The final 0xAD must count as above the dot, which a comparison of signed
// chars would get wrong.
TEST(DefaultHandlerText, AddsAFullStopAfterCharactersAboveTheDot) {
  EXPECT_EQ(DefaultHandlerText("Field 'x' not found"), "Field 'x' not found.");
  EXPECT_EQ(DefaultHandlerText("Done."), "Done.");
  EXPECT_EQ(DefaultHandlerText("Is it?"), "Is it?.");  // '?' comes after '.'
  EXPECT_EQ(DefaultHandlerText("Stop!"), "Stop!");     // '!' comes before '.'
  EXPECT_EQ(DefaultHandlerText("(x)"), "(x)");
  EXPECT_EQ(DefaultHandlerText(""), "");
  EXPECT_EQ(DefaultHandlerText("\xE4\xB8\xAD"), "\xE4\xB8\xAD.");
}

TEST(StreamMessageBoxes, WritesTitleLineThenText) {
  std::ostringstream out;
  StreamMessageBoxes boxes(out);
  MessageBoxRequest usage;
  // With no title set, no title line is written, and the text is given the line break it lacks.
  usage.text = "Kestrix xmlfile [pasfile]";
  EXPECT_EQ(boxes.Show(usage), MessageResult::Ok);
  MessageBoxRequest error;
  error.title = "Application Error";
  // This text already ends in a line break, so no second one is added.
  error.text = "line\n";
  boxes.Show(error);
  EXPECT_EQ(out.str(), "Kestrix xmlfile [pasfile]\nApplication Error\nline\n");
}

}  // namespace
}  // namespace platform
