// Helpers of the fault tests: scratch folders, running the real programs with limits
// a test needs (a file size limit, an ignored SIGXFSZ, extra environment), killing
// them part-way, and pressing Return on a window shown on Qt's VNC platform.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace faults {

// A fresh folder under the test's temporary folder, removed with its contents.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Every file below the folder by its relative path, with its bytes (links left out).
  std::map<std::string, std::string> Snapshot() const;

 private:
  std::filesystem::path dir_;
};

std::string ReadFile(const std::string& path);

// Protections (a file mode, a read-only folder) hold for ordinary users only. Under
// root, these run the program as nobody through setpriv: the prefix for a Launch's
// arguments (empty for any other user), and the folder with everything in it given to
// nobody (a no-op for any other user).
std::vector<std::string> AsOrdinaryUser();
void GiveToOrdinaryUser(const ScratchFolder& folder);

// The samples folder of the source tree (PK_SOURCE_DIR, which ctest sets, or the
// source tree the tests were built from).
std::filesystem::path SamplesDir();
// Lays out a program folder for the editor: copies of the sample languages, and a
// link named Parlivo to `program` (the editor works on the folder it was started from).
void MakeProgramFolder(const ScratchFolder& folder, const std::string& program,
                       const std::vector<std::string>& languages = {"English", "Chinese"});

struct Launch {
  std::vector<std::string> arguments;  // program path first, passed as argv exactly
  std::string executable;              // the file run, when it is not arguments[0]
  std::string workingDir;              // empty: the current folder
  std::vector<std::string> environment;  // NAME=VALUE, added to (or replacing) the test's own
  std::optional<unsigned long> fileSizeLimit;  // RLIMIT_FSIZE in bytes
  bool ignoreFileSizeSignal = false;  // SIGXFSZ ignored: writes past the limit fail with EFBIG
};

struct Outcome {
  int exitCode = -1;  // -1 when the program did not exit normally
  int signal = 0;     // the signal that ended it, or 0
  std::string standardOutput;
  std::string standardError;
};

// A started program whose output goes to temporary files.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  // True once the program has ended (reaps it).
  bool Ended();
  void Kill(int signal);
  // Waits for the end and collects the output.
  Outcome Wait();
  // What the program wrote to its standard output so far.
  std::string OutputSoFar() const;

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string outPath_, errPath_;
};

Outcome Run(const Launch& launch);

// A TCP port nothing listens on at the moment of asking.
int FreePort();

// Connects to the VNC server of a program started on Qt's VNC platform
// (QT_QPA_PLATFORM=vnc:port=N) and presses Return every tenth of a second until
// `done` says so or `attempts` presses were made; false when it gave up.
bool PressReturnUntil(int port, const std::function<bool()>& done, int attempts);

// A viewer on the VNC server of a program started on Qt's VNC platform: each key
// goes to the program's focused widget, each click to the screen, as a user's would.
class VncViewer {
 public:
  // Connects, retrying every tenth of a second up to `attempts` times.
  VncViewer(int port, int attempts);
  ~VncViewer();
  VncViewer(const VncViewer&) = delete;
  VncViewer& operator=(const VncViewer&) = delete;

  bool Connected() const { return sock_ >= 0; }
  // Presses and releases the X keysym `key` while the keysyms `held` (Control_L
  // 0xFFE3, Shift_L 0xFFE1) are down, then waits `pauseMs` for the program.
  bool Tap(std::uint32_t key, const std::vector<std::uint32_t>& held = {}, int pauseMs = 60);
  // Taps the keys of printable ASCII text.
  bool Type(const std::string& text);
  // Presses and releases the buttons of `buttonMask` (1 left, 4 right) at a point of
  // the screen, then waits `pauseMs`.
  bool Click(int x, int y, unsigned char buttonMask, int pauseMs = 300);

 private:
  int sock_ = -1;
};

// Polls `condition` every millisecond until it holds or `attempts` polls were made.
bool WaitFor(const std::function<bool()>& condition, int attempts);

}  // namespace faults
