/*
 * Turns the first end signal into a number that the session polls, and wakes a blocked display
 * through a descriptor. Installing saves the old handlers in file-scope state and removing
 * restores them, so the calls pair up and do not nest.
 */
#include "hosts/core/end_signals.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace hosts {

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, kEndSignals.size()> gOld{};
struct sigaction gOldFileSize {};
bool gInstalled = false;

volatile std::sig_atomic_t gPending = 0;
volatile std::sig_atomic_t gWakeFd = -1;

void OnEndSignal(int signal) {
  // Later signals change nothing: SIGTERM (15) followed by SIGINT (2) still gives status 128 + 15
  // = 143.
  if (gPending == 0) gPending = signal;
  const int fd = gWakeFd;
  if (fd >= 0) {
    // The interrupted code may be about to read errno, which write() can overwrite.
    const int savedErrno = errno;
    const char why = 'e';
    const ssize_t ignored = ::write(fd, &why, 1);
    (void)ignored;  // a full pipe already holds a wake-up
    errno = savedErrno;
  }
}

}  // namespace

void InstallEndSignals() {
  if (gInstalled) return;
  gInstalled = true;
  gPending = 0;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], nullptr, &gOld[i]);
    // Already saved in gOld, so RemoveEndSignals can restore every entry alike.
    if (gOld[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns and the session looks
    ::sigaction(kEndSignals[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &gOldFileSize);
}

void RemoveEndSignals() {
  if (!gInstalled) return;
  gInstalled = false;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &gOld[i], nullptr);
  }
  ::sigaction(SIGXFSZ, &gOldFileSize, nullptr);
}

int PendingEndSignal() {
  return gPending;
}

void SetEndSignalWakeFd(int fd) {
  gWakeFd = fd;
}

}  // namespace hosts
