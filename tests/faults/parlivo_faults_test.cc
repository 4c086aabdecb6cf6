// The real Parlivo on broken table files. The "Application Error" box is a
// QMessageBox that waits for its OK, which the offscreen platform gives no way to
// press: the program runs on Qt's VNC platform instead, and the test presses Return
// as a viewer would, until the program ends. What the box says is checked through
// the session program (table_file_faults_test.cc); here: the real binary ends with
// exit code 1 once the box is answered, and leaves every file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_support.h"

namespace {

using faults::Outcome;

TEST(ParlivoFaults, BrokenTableFileEndsTheRealProgramWithExitCodeOne) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"Empty", ""},
      {"Truncated", "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n\txmlns:dt='uuid:C2F41"},
      {"NotXml", "Original=English\r\n"},
      {"BinaryGarbage", std::string("\x8F\x00\xFF\x01<\x02>", 7) + std::string(100000, '\x9C')},
  };
  for (const Case& c : cases) {
    faults::ScratchFolder folder("parlivo");
    faults::MakeProgramFolder(folder, PARLIVO_PATH);
    folder.Write("Parlivo.XML", c.bytes);
    folder.Write("Parlivo.INI", "Original=English\r\nTranslated=Chinese\r\n");
    // The VNC platform plugin keeps a few allocations to the end; they are not ours.
    folder.Write("lsan.supp", "leak:libqvnc.so\n");
    const auto before = folder.Snapshot();

    const int port = faults::FreePort();
    ASSERT_GT(port, 0);
    faults::Launch launch;
    launch.arguments = {folder.Path("Parlivo")};
    launch.workingDir = folder.Dir().string();
    launch.environment = {"QT_QPA_PLATFORM=vnc:size=640x480:port=" + std::to_string(port), "LANG=C.UTF-8",
                          "LSAN_OPTIONS=suppressions=" + folder.Path("lsan.supp")};
    faults::Child parlivo(launch);
    // Ten minutes of presses at most, so that a box that never comes fails the test
    // instead of hanging it.
    const bool ended = faults::PressReturnUntil(port, [&] { return parlivo.Ended(); }, 6000);
    const Outcome outcome = parlivo.Wait();
    EXPECT_TRUE(ended) << c.name;
    EXPECT_EQ(outcome.exitCode, 1) << c.name << ": " << outcome.standardError;
    EXPECT_EQ(folder.Snapshot(), before) << c.name;
  }
}

}  // namespace
