// SIGTERM and SIGHUP (a logout, a shutdown, a closed terminal) as something to read
// rather than the end of the process: the handler only writes the signal's number
// into a pipe, and the program reads it in its event loop, where it may do the work
// of a close. Nothing else happens inside the handler.
#pragma once

namespace platform {

// Installs the handlers (the first call) and returns the pipe's read end, which
// becomes readable when a signal came; it never blocks. A signal that the process
// was started with ignored (nohup) stays ignored.
int WatchTerminationSignals();

// The latest of the signals that came since the last call, 0 when none did.
int TakeTerminationSignal();

}  // namespace platform
