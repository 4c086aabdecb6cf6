/*
 * Turns termination signals into bytes in one pipe shared by the whole process. The pipe is made
 * before the handler is installed, so the handler has somewhere to write, and the event loop later
 * empties it.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
  // The interrupted code may be about to read errno, so a failing write here must not change it.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe already says that a signal came.
  [[maybe_unused]] ssize_t ignored = ::write(pipeEnds[1], &number, 1);
  errno = saved;
}

}  // namespace

int WatchTerminationSignals() {
  if (pipeEnds[0] >= 0) return pipeEnds[0];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP}) {
    // A signal ignored from the start stays ignored: `nohup Parlivo &` outlives its terminal.
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  return pipeEnds[0];
}

int TakeTerminationSignal() {
  if (pipeEnds[0] < 0) return 0;
  int latest = 0;
  unsigned char numbers[64];
  // Reads until the pipe is empty, so that its read end stops being readable; with 15 and then 1
  // waiting, the result is 1.
  for (;;) {
    ssize_t got = ::read(pipeEnds[0], numbers, sizeof numbers);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return latest;
    latest = numbers[got - 1];
  }
}

}  // namespace platform
