// Kestrix xmlfile [pasfile]: writes the Object Pascal unit that embeds one resource file.
#include <iostream>

#include "generator/command_line.h"
#include "generator/kestrix.h"
#include "platform/program_path.h"
#include "platform/stream_message_boxes.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
  text::InitCodePageFromLocale();
  platform::SetProgramPath(argc > 0 ? argv[0] : nullptr);
  platform::StreamMessageBoxes boxes(std::cerr);
  return generator::RunKestrix(generator::ArgumentsFromArgv(argc, argv),
                               platform::FileNameOf(platform::ProgramPath()), boxes, std::cerr);
}
