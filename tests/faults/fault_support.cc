/*
 * Starts real programs as child processes under chosen limits, and acts as a small RFB client that
 * types and clicks in their windows. A Launch is turned into argument, environment and limit data
 * before the fork, the child's two output streams go to temporary files, and Wait reads these back
 * by path into an Outcome. The client side connects over loopback, goes through Handshake once,
 * and from then on sends key and pointer events without reading the server's replies. Set-up
 * failures of folders and children throw, while the socket helpers return false so that their
 * callers can retry.
 */
#include "fault_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace faults {
namespace fs = std::filesystem;

namespace {

void Pause(long milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep writes the time left back into the same struct, so a signal makes the sleep go on
  // rather than start again.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// The six X at the end are required by mkdtemp and mkstemp, which overwrite them in place. An
// empty TMPDIR counts as unset.
std::string TempPattern(const char* what) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/pk_faults_" + what + "_XXXXXX";
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = TempPattern(name.c_str());
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = buffer.data();
}

// The error_code overloads are used throughout because an exception leaving a destructor would end
// the test program.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have left a folder without write permission.
  for (auto it = fs::recursive_directory_iterator(dir_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // The iterator stands on a folder before it descends into it, so the added permission is there
    // in time both for the walk and for remove_all.
    if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(dir_, ignored);
}

void ScratchFolder::Write(const std::string& relative, const std::string& bytes) const {
  fs::path path = dir_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ScratchFolder::Read(const std::string& relative) const { return ReadFile(Path(relative)); }

bool ScratchFolder::Exists(const std::string& relative) const { return fs::exists(dir_ / relative); }

std::map<std::string, std::string> ScratchFolder::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
    // is_regular_file follows links, so links are ruled out first; otherwise the Parlivo link
    // would bring in the bytes of the whole program.
    if (!entry.is_symlink() && entry.is_regular_file()) files[fs::relative(entry.path(), dir_).string()] = ReadFile(entry.path().string());
  }
  return files;
}

// A missing file and an empty one both give an empty string; use Exists to tell them apart.
// Opening at the end makes tellg the size, so of a file still being written only the bytes present
// at that moment are returned.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

fs::path SamplesDir() {
  const char* source = std::getenv("PK_SOURCE_DIR");
  return fs::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples";
}

// Good for one call per folder: a second one throws, because the link is already there.
void MakeProgramFolder(const ScratchFolder& folder, const std::string& program,
                       const std::vector<std::string>& languages) {
  for (const std::string& language : languages) {
    fs::copy(SamplesDir() / language, folder.Dir() / language, fs::copy_options::recursive);
  }
  fs::create_symlink(program, folder.Dir() / "Parlivo");
}

Child::Child(const Launch& launch) {
  std::string outPattern = TempPattern("out"), errPattern = TempPattern("err");
  int outFd = ::mkstemp(outPattern.data());
  int errFd = ::mkstemp(errPattern.data());
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
  outPath_ = outPattern;
  errPath_ = errPattern;

  // Everything the child needs is prepared before fork: after it, only system calls.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view current(*entry);
    bool replaced = false;
    for (const std::string& added : launch.environment) {
      // Names are compared with their '=', so an added LANG=C.UTF-8 drops the inherited LANG entry
      // but keeps LANGUAGE. Leaving both entries in would make the value depend on which one the
      // program finds first.
      replaced = replaced || current.substr(0, current.find('=') + 1) == added.substr(0, added.find('=') + 1);
    }
    if (!replaced) environment.emplace_back(current);
  }
  environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
  std::vector<char*> envp, argv;
  // envp and argv point into the strings of environment and arguments, so neither vector may
  // change from here until execve.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = launch.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Only the file that is run changes; the program still sees arguments[0] as its own name. With
  // both empty, at(0) throws before anything is forked.
  const std::string executable = launch.executable.empty() ? launch.arguments.at(0) : launch.executable;
  rlimit limit{};
  if (launch.fileSizeLimit) limit.rlim_cur = limit.rlim_max = *launch.fileSizeLimit;

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child leaves through _exit, which skips the exit handlers and stream buffers copied from
  // the test. In the outcome, 126 means that the set-up failed and 127 that execve did.
  if (pid_ == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
        ::dup2(errFd, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    // This comes before execve, so a relative executable path is resolved from workingDir.
    if (!launch.workingDir.empty() && ::chdir(launch.workingDir.c_str()) != 0) ::_exit(126);
    // An ignored signal stays ignored across execve, whereas a handler would be reset.
    if (launch.ignoreFileSizeSignal) ::signal(SIGXFSZ, SIG_IGN);
    // Set in the child so that the test itself stays unlimited. The limit also holds for the
    // redirected output files.
    if (launch.fileSizeLimit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    ::execve(executable.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outFd);
  ::close(errFd);
}

Child::~Child() {
  // A child still running is killed and reaped here, so a test that returns early leaves no
  // process behind.
  if (!ended_) {
    Kill(SIGKILL);
    Wait();
  }
  ::unlink(outPath_.c_str());
  ::unlink(errPath_.c_str());
}

bool Child::Ended() {
  if (ended_) return true;
  // waitpid gives 0 while the program runs. An end can be reaped only once, so status_ keeps the
  // result for a later Wait.
  pid_t done = ::waitpid(pid_, &status_, WNOHANG);
  if (done == pid_) ended_ = true;
  return ended_;
}

void Child::Kill(int signal) {
  // Once reaped, the process id may belong to another process, which must not get the signal.
  if (!ended_) ::kill(pid_, signal);
}

// After Ended has returned true the loop is skipped and the stored status is used. An exit with 1
// gives exitCode 1 and signal 0; a SIGKILL leaves exitCode at -1 and sets signal to 9.
Outcome Child::Wait() {
  while (!ended_) {
    if (::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
    else if (errno != EINTR) break;
  }
  Outcome outcome;
  if (WIFEXITED(status_)) outcome.exitCode = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) outcome.signal = WTERMSIG(status_);
  outcome.standardOutput = ReadFile(outPath_);
  outcome.standardError = ReadFile(errPath_);
  return outcome;
}

std::string Child::OutputSoFar() const { return ReadFile(outPath_); }

Outcome Run(const Launch& launch) {
  Child child(launch);
  return child.Wait();
}

int FreePort() {
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back. A failure
  // returns -1.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(sock);
  return port;
}

namespace {

bool ReadExactly(int sock, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    // recv may deliver only part of what was asked for, so the loop goes on until size is used up.
    // A size of 0, such as an empty screen name, succeeds at once.
    ssize_t got = ::recv(sock, bytes, size, 0);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool SendAll(int sock, const void* buffer, std::size_t size) {
  // MSG_NOSIGNAL turns a closed connection into a failed send instead of a SIGPIPE that would end
  // the test. A partial send counts as failure; the messages here have at most 12 bytes.
  return ::send(sock, buffer, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// The RFB handshake as a viewer without a password: version, security "None",
// a shared session, and the server's description of its screen (skipped).
bool Handshake(int sock) {
  char version[12];
  if (!ReadExactly(sock, version, sizeof version) || std::memcmp(version, "RFB 003.", 8) != 0) return false;
  if (!SendAll(sock, version, sizeof version)) return false;
  // Version 3.3 servers dictate one security type as a 32-bit number; later ones send a counted
  // list from which the client picks.
  if (std::memcmp(version, "RFB 003.003", 11) == 0) {
    std::uint32_t security = 0;
    if (!ReadExactly(sock, &security, 4) || ntohl(security) != 1) return false;
  } else {
    unsigned char count = 0;
    std::vector<unsigned char> types(256);
    if (!ReadExactly(sock, &count, 1) || count == 0 || !ReadExactly(sock, types.data(), count)) return false;
    unsigned char none = 1;
    std::uint32_t result = 0;
    if (!SendAll(sock, &none, 1) || !ReadExactly(sock, &result, 4) || result != 0) return false;
  }
  unsigned char shared = 1;
  if (!SendAll(sock, &shared, 1)) return false;
  unsigned char init[24];
  if (!ReadExactly(sock, init, sizeof init)) return false;
  // The first 20 bytes hold the screen size and pixel format; the last four are the name's length,
  // high byte first, so 0, 0, 1, 4 means 260.
  std::uint32_t nameLength = (std::uint32_t{init[20]} << 24) | (init[21] << 16) | (init[22] << 8) | init[23];
  std::vector<char> name(nameLength);
  return ReadExactly(sock, name.data(), name.size());
}

bool SendKey(int sock, bool down, std::uint32_t key) {
  // Message type 4 is a key event: the down flag, two bytes of padding, then the keysym high byte
  // first. Return, 0xFF0D, ends in 0, 0, 255, 13.
  unsigned char event[8] = {4, static_cast<unsigned char>(down ? 1 : 0), 0, 0,
                            static_cast<unsigned char>(key >> 24), static_cast<unsigned char>(key >> 16),
                            static_cast<unsigned char>(key >> 8), static_cast<unsigned char>(key)};
  return SendAll(sock, event, sizeof event);
}

}  // namespace

bool PressReturnUntil(int port, const std::function<bool()>& done, int attempts) {
  constexpr std::uint32_t kReturn = 0xFF0D;  // the X keysym RFB uses
  int sock = -1;
  bool connected = false;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // Asked before each press, so that no further Return reaches a window that comes up once the
    // goal is met.
    if (done()) break;
    if (!connected) {
      if (sock >= 0) ::close(sock);
      sock = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      connected = ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && Handshake(sock);
    }
    // A failed send clears connected, and the next round closes the socket and connects anew.
    // Rounds without a connection use up attempts too.
    if (connected) connected = SendKey(sock, true, kReturn) && SendKey(sock, false, kReturn);
    Pause(100);
  }
  if (sock >= 0) ::close(sock);
  return done();
}

VncViewer::VncViewer(int port, int attempts) {
  for (int attempt = 0; attempt < attempts && sock_ < 0; ++attempt) {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && Handshake(sock)) {
      // Stored only after a complete handshake, so Connected also means ready for events.
      sock_ = sock;
    } else {
      ::close(sock);
      Pause(100);
    }
  }
}

VncViewer::~VncViewer() {
  if (sock_ >= 0) ::close(sock_);
}

bool VncViewer::Tap(std::uint32_t key, const std::vector<std::uint32_t>& held, int pauseMs) {
  bool sent = sock_ >= 0;
  for (std::uint32_t modifier : held) sent = sent && SendKey(sock_, true, modifier);
  sent = sent && SendKey(sock_, true, key) && SendKey(sock_, false, key);
  // Modifiers are released in reverse order: Ctrl+Z goes out as Control down, z down, z up,
  // Control up. After a failed send nothing more is sent, though the pause still runs.
  for (auto it = held.rbegin(); it != held.rend(); ++it) sent = sent && SendKey(sock_, false, *it);
  Pause(pauseMs);
  return sent;
}

bool VncViewer::Type(const std::string& text) {
  for (char c : text) {
    // Printable ASCII codes equal their keysyms, so no table is needed.
    if (!Tap(static_cast<unsigned char>(c), {}, 10)) return false;
  }
  return true;
}

bool VncViewer::Click(int x, int y, unsigned char buttonMask, int pauseMs) {
  auto pointer = [&](unsigned char mask) {
    unsigned char event[6] = {5, mask, static_cast<unsigned char>(x >> 8), static_cast<unsigned char>(x),
                              static_cast<unsigned char>(y >> 8), static_cast<unsigned char>(y)};
    return sock_ >= 0 && SendAll(sock_, event, sizeof event);
  };
  // The first event moves the pointer with no button down, so the press happens at the target; the
  // last releases it. Coordinates go out as two bytes, x = 627 as 2 and 115.
  const bool sent = pointer(0) && pointer(buttonMask) && pointer(0);
  Pause(pauseMs);
  return sent;
}

// Each round costs a millisecond plus the time of the condition, so 60000 attempts last at least a
// minute. A condition that is always false makes this a plain wait.
bool WaitFor(const std::function<bool()>& condition, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (condition()) return true;
    Pause(1);
  }
  return condition();
}

std::vector<std::string> AsOrdinaryUser() {
  if (::geteuid() != 0) return {};
  // The closing "--" ends setpriv's own options, so the program's arguments after it are passed on
  // untouched.
  return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

void GiveToOrdinaryUser(const ScratchFolder& folder) {
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Dir())) {
    // lchown changes a link itself, not its target, so the program behind the Parlivo link keeps
    // its owner. A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  ASSERT_EQ(::chown(folder.Dir().c_str(), kNobody, kNobody), 0);
}

}  // namespace faults
