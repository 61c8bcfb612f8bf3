#include "hosts/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "hosts/core/end_signals.h"

namespace hosts::terminal_signals {

namespace {

// What the signal handlers need, set while the terminal is in raw mode. Plain globals: a
// handler may read only these.
int gInputFd = -1;
int gOutputFd = -1;
termios gSaved{};
termios gRaw{};  // the modes the front end runs the terminal in
volatile std::sig_atomic_t gActive = 0;
volatile std::sig_atomic_t gParkRow = 1;
int gWakePipe[2] = {-1, -1};

// The signals after which the terminal is given back before the process ends by them at once.
// SIGTERM, SIGHUP and SIGINT end the session instead (end_signals.h), which gives the terminal
// back on its way out; their handler wakes the front end's waits through the pipe.
constexpr std::array<int, 2> kEndSignals = {SIGQUIT, SIGABRT};
std::array<struct sigaction, kEndSignals.size()> gOldEnd{};
struct sigaction gOldTstp {};
struct sigaction gOldCont {};
struct sigaction gOldWinch {};

// Terminal modes back to normal: any sequence cut short by the signal cancelled (CAN), sync
// mode ended, attributes reset, autowrap on, cursor visible on the line below the picture.
const char kLeaveModes[] = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";

// Async-signal-safe: no allocation, only write() and tcsetattr().
void GiveBackFromSignal(bool lineFeed) {
  if (!gActive) return;
  gActive = 0;
  WriteAll(gOutputFd, kLeaveModes, sizeof kLeaveModes - 1);
  if (lineFeed) {
    // "ESC [ row ; 1 H CR LF", the row written out by hand.
    char buf[32];
    std::size_t n = 0;
    buf[n++] = '\x1b';
    buf[n++] = '[';
    char digits[12];
    std::size_t d = 0;
    for (long row = gParkRow; row > 0 && d < sizeof digits; row /= 10) {
      digits[d++] = static_cast<char>('0' + row % 10);
    }
    if (d == 0) digits[d++] = '1';
    while (d > 0) buf[n++] = digits[--d];
    buf[n++] = ';';
    buf[n++] = '1';
    buf[n++] = 'H';
    buf[n++] = '\r';
    buf[n++] = '\n';
    WriteAll(gOutputFd, buf, n);
  }
  ::tcsetattr(gInputFd, TCSADRAIN, &gSaved);
}

void Wake(char why) {
  if (gWakePipe[1] >= 0) {
    const ssize_t ignored = ::write(gWakePipe[1], &why, 1);
    (void)ignored;  // a full pipe already holds a wake-up
  }
}

void OnEndSignal(int sig) {
  GiveBackFromSignal(true);
  // End by the signal as if no handler had been there.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void InstallStopHandler();

void OnStopSignal(int) {
  const int savedErrno = errno;
  const bool wasActive = gActive != 0;
  GiveBackFromSignal(true);
  // Stop as if no handler had been there, at once: while the handler runs the signal is
  // blocked, so it is raised and unblocked here.
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Continued, or never stopped (a process group without a shell to continue it cannot stop):
  // the terminal is taken again and the main loop redraws it.
  InstallStopHandler();
  if (wasActive) {
    ::tcsetattr(gInputFd, TCSADRAIN, &gRaw);
    gActive = 1;
    Wake('c');
  }
  errno = savedErrno;
}

// Continued after any stop (also SIGSTOP, which no handler sees): the shell may have changed
// the terminal's modes meanwhile, so the main loop takes it again and redraws.
void OnContinueSignal(int) {
  const int savedErrno = errno;
  Wake('c');
  errno = savedErrno;
}

void OnWindowChange(int) {
  const int savedErrno = errno;
  Wake('w');
  errno = savedErrno;
}

void InstallHandler(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns and sees the wake-up
  ::sigaction(sig, &action, old);
}

void InstallStopHandler() {
  InstallHandler(SIGTSTP, &OnStopSignal, nullptr);
}

bool MakePipe(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more to do
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Install(int inputFd, int outputFd, const termios& saved) {
  gInputFd = inputFd;
  gOutputFd = outputFd;
  gSaved = saved;
  gParkRow = 1;
  MakePipe(gWakePipe);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    // A signal that the program was started ignoring (as nohup does) stays ignored.
    ::sigaction(kEndSignals[i], nullptr, &gOldEnd[i]);
    if (gOldEnd[i].sa_handler != SIG_IGN) InstallHandler(kEndSignals[i], &OnEndSignal, nullptr);
  }
  ::sigaction(SIGTSTP, nullptr, &gOldTstp);
  if (gOldTstp.sa_handler != SIG_IGN) InstallStopHandler();
  InstallHandler(SIGCONT, &OnContinueSignal, &gOldCont);
  InstallHandler(SIGWINCH, &OnWindowChange, &gOldWinch);
  SetEndSignalWakeFd(gWakePipe[1]);
}

void Uninstall() {
  SetEndSignalWakeFd(-1);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &gOldEnd[i], nullptr);
  }
  ::sigaction(SIGTSTP, &gOldTstp, nullptr);
  ::sigaction(SIGCONT, &gOldCont, nullptr);
  ::sigaction(SIGWINCH, &gOldWinch, nullptr);
  for (int& fd : gWakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void SetRaw(const termios& raw) {
  gRaw = raw;
}

void SetActive(bool active) {
  gActive = active ? 1 : 0;
}

bool Active() {
  return gActive != 0;
}

void SetParkRow(int row) {
  gParkRow = row;
}

int WakeFd() {
  return gWakePipe[0];
}

Wakeups TakeWakeups() {
  Wakeups wakeups;
  if (gWakePipe[0] < 0) return wakeups;
  char why[64];
  for (;;) {
    const ssize_t n = ::read(gWakePipe[0], why, sizeof why);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      wakeups.resized |= why[i] == 'w';
      wakeups.continued |= why[i] == 'c';
    }
  }
  return wakeups;
}

}  // namespace hosts::terminal_signals
