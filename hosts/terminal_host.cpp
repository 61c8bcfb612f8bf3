#include "hosts/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "hosts/terminal_graphics.h"
#include "hosts/terminal_keys.h"
#include "hosts/terminal_painter.h"
#include "pc/machine.h"

namespace hosts {

namespace {

// The screen is brought up to date at most this often while the program runs; a program that
// waits for a key sees it at once.
constexpr pc::Nanos kPresentInterval = 1'000'000'000 / 30;
// How long a test for a waiting key waits when none has arrived, so that a program polling
// the keyboard does not keep a core busy.
constexpr pc::Nanos kPollWait = 1'000'000;

// What the signal handlers need, set while the terminal is in raw mode. Plain globals: a
// handler may read only these.
int gInputFd = -1;
int gOutputFd = -1;
termios gSaved{};
termios gRaw{};  // the modes the front end runs the terminal in
volatile std::sig_atomic_t gActive = 0;
volatile std::sig_atomic_t gParkRow = 1;
int gWakePipe[2] = {-1, -1};

// The signals after which the terminal is given back before the process ends by them.
constexpr std::array<int, 5> kEndSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};
std::array<struct sigaction, kEndSignals.size()> gOldEnd{};
struct sigaction gOldTstp {};
struct sigaction gOldCont {};
struct sigaction gOldWinch {};

// Terminal modes back to normal: any sequence cut short by the signal cancelled (CAN), sync
// mode ended, attributes reset, autowrap on, cursor visible on the line below the picture.
const char kLeaveModes[] = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";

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

void Install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns and sees the wake-up
  ::sigaction(sig, &action, old);
}

void InstallStopHandler() {
  Install(SIGTSTP, &OnStopSignal, nullptr);
}

bool MakePipe(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
  return true;
}

class TerminalHost : public FrontEnd {
 public:
  TerminalHost(int inputFd, int outputFd, const termios& saved)
      : in_(inputFd), out_(outputFd), saved_(saved), start_(std::chrono::steady_clock::now()) {}
  ~TerminalHost() override { GiveBack(false); }

  void Begin(pc::Machine& machine) override;
  void End(pc::Machine& machine, const pc::Termination* end) override;
  void WaitInput(pc::Machine& machine, pc::InputWait wait) override;
  void AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) override;
  void Pace(pc::Machine& machine) override;
  // The frame clock as the program sees it: real time, except that the first reading after a
  // wait for a retrace edge is the edge itself. A real wake-up comes some microseconds late,
  // and the retrace lasts only 63.5; without this a program polling the status bit could sleep
  // past every retrace.
  pc::Nanos Now() const override {
    pc::Nanos now = RealNow();
    if (edgeReading_) {
      now = *edgeReading_;
      edgeReading_.reset();
    }
    lastReading_ = std::max(lastReading_, now);
    return lastReading_;
  }

 private:
  pc::Nanos RealNow() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
  }
  void TakeTerminal();
  void GiveBack(bool park);
  void QuerySize();
  // Brings the terminal up to date with the displayed screen; unless `force`, at most once per
  // kPresentInterval.
  void Present(pc::Machine& machine, bool force);
  // Handles input and signals until the keyboard buffer holds a key (with `untilKey`) or
  // `until` has come (nullopt: no limit).
  void Serve(pc::Machine& machine, std::optional<pc::Nanos> until, bool untilKey);
  // Waits at most `timeout` (negative: without limit) for input or a wake-up and handles what
  // came.
  void WaitOnce(pc::Machine& machine, pc::Nanos timeout);
  void ReadInput();
  void CheckEscapeTimeout();
  // Moves decoded keys into the keyboard buffer as far as it has room.
  void FeedKeys(pc::Machine& machine);
  void Write(const std::string& bytes) { WriteAll(out_, bytes.data(), bytes.size()); }

  int in_, out_;
  termios saved_;  // the terminal's modes before the program
  std::chrono::steady_clock::time_point start_;
  bool active_ = false;  // the terminal is in raw mode and the handlers are installed
  int columns_ = 80, rows_ = 25;
  double cellAspect_ = 2.0;  // cell height / width
  TerminalKeyDecoder decoder_;
  std::vector<pc::KeyStroke> decoded_;  // scratch for the decoder's output
  std::deque<pc::KeyStroke> pending_;   // keys typed ahead of a full keyboard buffer
  pc::Nanos lastByte_ = 0;              // when the last input byte arrived
  std::optional<pc::Nanos> lastPresent_;
  pc::Nanos paceEnd_ = 0;  // the end of the frame the last pacing point waited for
  mutable std::optional<pc::Nanos> edgeReading_;  // the next reading of Now(), if set
  mutable pc::Nanos lastReading_ = 0;             // the latest reading of Now()
  TerminalPainter painter_;
  TerminalPicture picture_;
  pc::Frame frame_;
  // The graphics screen that picture_ was made from, if it was.
  bool pictureIsGraphics_ = false;
  pc::Frame shownFrame_;
  GraphicsLayout shownLayout_;
  pc::Rgb shownBackground_ = 0;
  PixelGrid grid_;
  std::vector<BrailleCell> cells_;
  // The graphics screens in the terminal's colours: 16, 256 or true colour, as it announces.
  ColourDepth depth_ = ColourDepthFrom(std::getenv("COLORTERM"), std::getenv("TERM"));
  std::vector<TerminalColour> colours_;  // the terminal colour of each of grid_'s classes
  std::vector<TextPlace> drawn_;         // the graphics library's text, as drawn
  std::vector<ShownChar> text_;          // the part of it that the picture still shows
};

void TerminalHost::TakeTerminal() {
  termios raw = saved_;
  // Bytes as typed: no line editing, no echo, no signals from Ctrl-C or Ctrl-Z, no flow control,
  // CR not turned into LF. Output processing stays as it was.
  raw.c_iflag &= static_cast<tcflag_t>(
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  raw.c_cflag = (raw.c_cflag & static_cast<tcflag_t>(~CSIZE)) | CS8;
  raw.c_cc[VMIN] = 0;  // reads return what has arrived; poll() does the waiting
  raw.c_cc[VTIME] = 0;
  gRaw = raw;
  ::tcsetattr(in_, TCSADRAIN, &raw);
  gActive = 1;
  Write("\x1b[?7l");  // no autowrap: a write in the last column never scrolls
  painter_.Invalidate();
  QuerySize();
}

void TerminalHost::GiveBack(bool park) {
  if (!active_) return;
  std::string bytes;
  if (park) painter_.Park(bytes);
  bytes += "\x1b[0m\x1b[?7h\x1b[?25h";
  Write(bytes);
  gActive = 0;
  ::tcsetattr(in_, TCSADRAIN, &saved_);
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
  active_ = false;
}

void TerminalHost::QuerySize() {
  winsize size{};
  if (::ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      const double cellWidth = static_cast<double>(size.ws_xpixel) / size.ws_col;
      const double cellHeight = static_cast<double>(size.ws_ypixel) / size.ws_row;
      cellAspect_ = std::clamp(cellHeight / cellWidth, 0.5, 4.0);
    } else {
      cellAspect_ = 2.0;
    }
  }
}

void TerminalHost::Begin(pc::Machine&) {
  gInputFd = in_;
  gOutputFd = out_;
  gSaved = saved_;
  gParkRow = 1;
  MakePipe(gWakePipe);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    // A signal that the program was started ignoring (as nohup does) stays ignored.
    ::sigaction(kEndSignals[i], nullptr, &gOldEnd[i]);
    if (gOldEnd[i].sa_handler != SIG_IGN) Install(kEndSignals[i], &OnEndSignal, nullptr);
  }
  ::sigaction(SIGTSTP, nullptr, &gOldTstp);
  if (gOldTstp.sa_handler != SIG_IGN) InstallStopHandler();
  Install(SIGCONT, &OnContinueSignal, &gOldCont);
  Install(SIGWINCH, &OnWindowChange, &gOldWinch);
  active_ = true;
  TakeTerminal();
}

void TerminalHost::End(pc::Machine& machine, const pc::Termination*) {
  if (!active_) return;
  if (gActive) Present(machine, true);
  GiveBack(true);
}

void TerminalHost::Present(pc::Machine& machine, bool force) {
  if (!gActive) return;  // stopped: the terminal belongs to the shell
  const pc::Nanos now = RealNow();
  if (!force && lastPresent_ && now - *lastPresent_ < kPresentInterval) return;
  lastPresent_ = now;
  if (machine.Mode() == pc::VideoMode::kText) {
    ComposeText(machine.Text(), columns_, rows_, picture_);
    pictureIsGraphics_ = false;
  } else {
    machine.Render(frame_);
    const pc::Rgb background =
        machine.Mode() == pc::VideoMode::kVga640x480 ? machine.Vga().ColourRgb(0) : pc::Rgb{0};
    const GraphicsLayout layout = FitGraphics(columns_, rows_, cellAspect_);
    // Scaling costs far more than the comparison: an unchanged screen (a program polling the
    // keyboard over a finished picture) is not scaled again.
    const bool same = pictureIsGraphics_ && picture_.columns == columns_ &&
                      picture_.rows == rows_ && layout == shownLayout_ &&
                      background == shownBackground_ && frame_.width == shownFrame_.width &&
                      frame_.pixels == shownFrame_.pixels;
    if (!same) {
      // The text that the graphics library drew, where its pixels still show it, is shown as
      // characters over the braille picture, which leaves out their cells.
      drawn_.clear();
      for (const pc::DrawnChar& c : machine.DrawnText()) drawn_.push_back({c.x, c.y, c.code});
      FindShownText(drawn_, frame_, background, text_);
      if (depth_ == ColourDepth::k16) {
        GridFromFrame(frame_, background, grid_);
        EraseText(text_, grid_);
        ScaleToBraille(grid_, layout, cells_);
        ComposeGraphics(cells_, layout, NearestTextColour(background), columns_, rows_, picture_);
      } else {
        GridFromFrameExact(frame_, background, grid_);
        EraseText(text_, grid_);
        ScaleToBraille(grid_, layout, cells_);
        colours_.clear();
        for (const pc::Rgb rgb : grid_.colours) colours_.push_back(TerminalColourOf(rgb, depth_));
        ComposeGraphics(cells_, layout, colours_, TerminalColourOf(background, depth_), columns_,
                        rows_, picture_);
      }
      OverlayText(text_, layout, frame_.width, frame_.height, depth_, picture_);
      std::swap(frame_, shownFrame_);
      pictureIsGraphics_ = true;
      shownLayout_ = layout;
      shownBackground_ = background;
    }
  }
  std::string bytes;
  painter_.Paint(picture_, bytes);
  if (!bytes.empty()) Write(bytes);
  gParkRow = painter_.ParkRow();
}

void TerminalHost::FeedKeys(pc::Machine& machine) {
  while (!pending_.empty() && machine.Keys().Push(pending_.front())) pending_.pop_front();
}

void TerminalHost::CheckEscapeTimeout() {
  if (decoder_.Pending() && RealNow() - lastByte_ >= TerminalKeyDecoder::kEscapeTimeout) {
    decoded_.clear();
    decoder_.Timeout(decoded_);
    pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
  }
}

void TerminalHost::ReadInput() {
  std::uint8_t buf[256];
  for (;;) {
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      throw pc::Termination{pc::EndKind::kSessionEnd, 1, {}, "terminal: the terminal is gone"};
    }
    if (n <= 0) return;
    lastByte_ = RealNow();
    decoded_.clear();
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], decoded_);
    pending_.insert(pending_.end(), decoded_.begin(), decoded_.end());
    if (static_cast<std::size_t>(n) < sizeof buf) return;
  }
}

void TerminalHost::WaitOnce(pc::Machine& machine, pc::Nanos timeout) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const nfds_t count = gWakePipe[0] >= 0 ? 2 : 1;
  int ready = 0;
#ifdef __linux__
  timespec ts{};
  if (timeout >= 0) {
    ts.tv_sec = static_cast<time_t>(timeout / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(timeout % 1'000'000'000);
  }
  ready = ::ppoll(fds, count, timeout >= 0 ? &ts : nullptr, nullptr);
#else
  const int ms = timeout < 0 ? -1 : static_cast<int>((timeout + 999'999) / 1'000'000);
  ready = ::poll(fds, count, ms);
#endif
  if (ready <= 0) return;  // timeout, or a signal whose wake-up the next wait sees
  if (count == 2 && (fds[1].revents & POLLIN)) {
    char why[64];
    bool resized = false, continued = false;
    for (;;) {
      const ssize_t n = ::read(gWakePipe[0], why, sizeof why);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        resized |= why[i] == 'w';
        continued |= why[i] == 'c';
      }
    }
    if (continued) TakeTerminal();
    if (resized) {
      QuerySize();
      painter_.Invalidate();
    }
    if (continued || resized) Present(machine, true);
  }
  if (fds[0].revents & POLLIN) {
    ReadInput();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    throw pc::Termination{pc::EndKind::kSessionEnd, 1, {}, "terminal: the terminal is gone"};
  }
}

void TerminalHost::Serve(pc::Machine& machine, std::optional<pc::Nanos> until, bool untilKey) {
  for (;;) {
    CheckEscapeTimeout();
    FeedKeys(machine);
    if (untilKey && !machine.Keys().Empty()) return;
    const pc::Nanos now = RealNow();
    if (until && now >= *until) return;
    pc::Nanos timeout = until ? *until - now : -1;
    if (decoder_.Pending()) {
      const pc::Nanos escape =
          std::max<pc::Nanos>(0, lastByte_ + TerminalKeyDecoder::kEscapeTimeout - now);
      timeout = timeout < 0 ? escape : std::min(timeout, escape);
    }
    WaitOnce(machine, timeout);
  }
}

void TerminalHost::WaitInput(pc::Machine& machine, pc::InputWait wait) {
  if (wait == pc::InputWait::kBlocking) {
    Present(machine, true);
    Serve(machine, std::nullopt, true);
    return;
  }
  WaitOnce(machine, 0);  // take what has arrived
  CheckEscapeTimeout();
  FeedKeys(machine);
  if (!machine.Keys().Empty()) return;
  Present(machine, false);
  Serve(machine, RealNow() + kPollWait, true);
}

void TerminalHost::AwaitEdge(pc::Machine& machine, pc::Nanos nextEdge) {
  Present(machine, false);
  Serve(machine, nextEdge, false);
  if (nextEdge > lastReading_) edgeReading_ = nextEdge;
}

void TerminalHost::Pace(pc::Machine& machine) {
  Present(machine, false);
  paceEnd_ = std::max(paceEnd_ + pc::VgaAdapter::kFrameNanos, RealNow());
  Serve(machine, paceEnd_, false);
}

}  // namespace

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const Options&, const char*, std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "--terminal needs a terminal on standard input and output";
    return nullptr;
  }
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = "cannot read the terminal's settings";
    return nullptr;
  }
  return std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO, saved);
}

}  // namespace hosts
