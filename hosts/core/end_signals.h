// SIGTERM, SIGINT and SIGHUP end a session the way a closed window does, at the program's next
// contact with the session, so that the files it writes are finished (whole rows, a closed GIF)
// and the final snapshot is written; the exit status is then 128 + the signal's number.
#pragma once

namespace hosts {

// The exit status of a session ended by signal N is this + N.
inline constexpr int kSignalStatusBase = 128;

// Installs the handlers for the session; a signal that the process was started ignoring (as
// under nohup) stays ignored. Also ignores SIGXFSZ, so that a file grown past the size limit
// (ulimit -f) is a write error that the session reports rather than the process's end.
void InstallEndSignals();
// Puts back the handlers that were there before.
void RemoveEndSignals();
// The number of the first end signal that arrived, 0 while none has.
int PendingEndSignal();
// A display that blocks in poll() on a descriptor of its own gets a byte written to `fd` by
// the handler, which wakes it (-1: none). Async-signal-safe to read; set from the main thread.
void SetEndSignalWakeFd(int fd);

// Holds the handlers for a scope.
class EndSignalScope {
 public:
  EndSignalScope() { InstallEndSignals(); }
  ~EndSignalScope() { RemoveEndSignals(); }
  EndSignalScope(const EndSignalScope&) = delete;
  EndSignalScope& operator=(const EndSignalScope&) = delete;
};

}  // namespace hosts
