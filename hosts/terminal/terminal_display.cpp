// The terminal front end: the emulated screen drawn in the terminal that the program was started
// from, keys read from it in raw mode, the frame clock in real time.
//
// The text screen appears as its 80 x 25 cells with ANSI colours; the graphics screens as
// braille patterns scaled to the terminal's size. The terminal is not switched to its alternate
// screen, so the program's last screen stays readable above the shell prompt, whether it ends
// in text or graphics mode. However the program ends (normally, by a runtime error, by
// SIGTERM, SIGHUP, SIGINT or SIGQUIT from outside, or by an abort), the terminal's modes,
// attributes and cursor are restored before the end; a stop (SIGTSTP) restores them too and a
// continue takes the terminal again. A window-size change re-fits the picture. A terminal
// smaller than the text screen shows how large it must be instead, until it is; one that reports
// more cells than any picture needs is drawn in part of them. A terminal that goes away (read
// at its end, or hung up) ends the session as a hang-up signal does, also when that signal
// is ignored.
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
#include <string>
#include <utility>
#include <vector>

#include "hosts/core/displays.h"
#include "hosts/core/options.h"
#include "hosts/core/session.h"
#include "hosts/terminal/terminal_graphics.h"
#include "hosts/terminal/terminal_keys.h"
#include "hosts/terminal/terminal_painter.h"
#include "hosts/terminal/terminal_signals.h"
#include "pc/machine.h"

namespace hosts {

namespace {

namespace signals = terminal_signals;
using signals::WriteAll;

// The screen is brought up to date at most this often while the program runs.
constexpr pc::Nanos kPresentInterval = 1'000'000'000 / 30;

// The most cells drawn in: a terminal may report up to 65535 x 65535, and these already give
// the 640 x 480 screen more braille dots than it has pixels.
constexpr int kMaxColumns = 1024;
constexpr int kMaxRows = 512;

// The exit status when the terminal goes away while the program runs: a hang-up's, 128 +
// SIGHUP, whether the signal ends the program or, ignored, the terminal is found gone.
constexpr int kTerminalLostStatus = 128 + SIGHUP;

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(std::string name, int inputFd, int outputFd, const termios& saved)
      : name_(std::move(name)),
        in_(inputFd),
        out_(outputFd),
        saved_(saved),
        start_(std::chrono::steady_clock::now()) {}
  ~TerminalDisplay() override { GiveBack(false); }

  bool RealClock() const override { return true; }
  pc::Nanos PresentInterval() const override { return kPresentInterval; }
  void Begin(Session& session, pc::Machine& machine) override;
  void End(Session& session, pc::Machine& machine, const pc::Termination* end,
           int exitCode) override;
  void Present(pc::Machine& machine) override;
  // A simulator's parameters, in a line below the picture where the terminal has room.
  void ShowStatus(std::string_view text) override { status_ = text; }
  // The pause, in the status line's place, and below the text screen where there is a row.
  void ShowPaused(std::string_view text) override { paused_ = text; }
  // After the status in that line; below the text screen too, where the terminal has room.
  void ShowNote(std::string_view note) override {
    note_ = note;
    presentNote_ = true;
  }
  bool DrawsOnStandardError() const override { return true; }
  void Poll(Session& session, pc::Machine& machine) override;
  void Wait(Session& session, pc::Machine& machine, pc::Nanos until) override;

 private:
  pc::Nanos RealNow() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
  }
  void TakeTerminal();
  void GiveBack(bool park);
  void QuerySize();
  // Waits at most `timeout` (negative: without limit) for input or a wake-up and handles what
  // came.
  void WaitOnce(Session& session, pc::Machine& machine, pc::Nanos timeout);
  void ReadInput(Session& session, pc::Machine& machine);
  void CheckEscapeTimeout(Session& session, pc::Machine& machine);
  // Hands decoded keys to the session's type-ahead queue, and the front end's keys to it.
  void TypeDecoded(Session& session, pc::Machine& machine);
  // Ctrl+Alt+S: the screen saved once the keys typed before it are taken.
  void TakePendingSave(Session& session, pc::Machine& machine);
  void Write(const std::string& bytes) { WriteAll(out_, bytes.data(), bytes.size()); }
  // The terminal has gone away (hung up, or its end read): the session ends.
  [[noreturn]] void Gone() const {
    throw pc::Termination{
        pc::EndKind::kSessionEnd, kTerminalLostStatus, {}, name_ + ": the terminal is gone"};
  }

  std::string name_;
  int in_, out_;
  termios saved_;  // the terminal's modes before the program
  std::chrono::steady_clock::time_point start_;
  bool active_ = false;  // the terminal is in raw mode and the handlers are installed
  int columns_ = 80, rows_ = 25;
  double cellAspect_ = 2.0;  // cell height / width
  TerminalKeyDecoder decoder_;
  std::vector<pc::KeyStroke> decoded_;  // scratch for the decoder's output
  pc::Nanos lastByte_ = 0;              // when the last input byte arrived
  TerminalPainter painter_;
  TerminalPicture picture_;
  std::string status_;        // the line below the picture
  std::string paused_;        // while paused, the line that says so
  std::string note_;          // the last note about the session's files, after the status
  bool presentNote_ = false;  // a new note waits to be shown
  bool savePending_ = false;  // Ctrl+Alt+S waits for the keys typed before it to be taken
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

void TerminalDisplay::TakeTerminal() {
  termios raw = saved_;
  // Bytes as typed: no line editing, no echo, no signals from Ctrl-C or Ctrl-Z, no flow control,
  // CR not turned into LF. Output processing stays as it was.
  raw.c_iflag &= static_cast<tcflag_t>(
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  raw.c_cflag = (raw.c_cflag & static_cast<tcflag_t>(~CSIZE)) | CS8;
  raw.c_cc[VMIN] = 0;  // reads return what has arrived; poll() does the waiting
  raw.c_cc[VTIME] = 0;
  signals::SetRaw(raw);
  ::tcsetattr(in_, TCSADRAIN, &raw);
  signals::SetActive(true);
  Write("\x1b[?7l");  // no autowrap: a write in the last column never scrolls
  painter_.Invalidate();
  QuerySize();
}

void TerminalDisplay::GiveBack(bool park) {
  if (!active_) return;
  std::string bytes;
  if (park) painter_.Park(bytes);
  bytes += "\x1b[0m\x1b[?7h\x1b[?25h";
  Write(bytes);
  signals::SetActive(false);
  ::tcsetattr(in_, TCSADRAIN, &saved_);
  signals::Uninstall();
  active_ = false;
}

void TerminalDisplay::QuerySize() {
  winsize size{};
  if (::ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = std::min<int>(size.ws_col, kMaxColumns);
    rows_ = std::min<int>(size.ws_row, kMaxRows);
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      const double cellWidth = static_cast<double>(size.ws_xpixel) / size.ws_col;
      const double cellHeight = static_cast<double>(size.ws_ypixel) / size.ws_row;
      cellAspect_ = std::clamp(cellHeight / cellWidth, 0.5, 4.0);
    } else {
      cellAspect_ = 2.0;
    }
  }
}

void TerminalDisplay::Begin(Session&, pc::Machine&) {
  signals::Install(in_, out_, saved_);
  active_ = true;
  TakeTerminal();
}

void TerminalDisplay::End(Session& session, pc::Machine& machine, const pc::Termination*, int) {
  if (!active_) return;
  // The screen as the program left it, for a Ctrl+Alt+S still waiting for its keys.
  if (savePending_) {
    savePending_ = false;
    session.SaveScreen(machine);
  }
  if (signals::Active()) Present(machine);
  GiveBack(true);
}

void TerminalDisplay::Present(pc::Machine& machine) {
  if (!signals::Active()) return;  // stopped: the terminal belongs to the shell
  // The status line (the runs' parameters) takes the row below the graphics picture as it is
  // fitted, where the terminal has one to spare; the text screen (the dialog, the end) has none.
  int statusRow = -1;
  const std::string& status = paused_.empty() ? status_ : paused_;
  if (machine.Mode() == pc::VideoMode::kText) {
    // A terminal too small for the text screen says so rather than show a part of it.
    if (columns_ < kMinTerminalColumns || rows_ < kMinTerminalRows) {
      ComposeTooSmall(columns_, rows_, picture_);
    } else {
      ComposeText(machine.Text(), columns_, rows_, picture_);
    }
    pictureIsGraphics_ = false;
    if (!paused_.empty() && rows_ > pc::TextScreen::kRows) statusRow = pc::TextScreen::kRows;
  } else {
    machine.Render(frame_);
    const pc::Rgb background =
        machine.Mode() == pc::VideoMode::kVga640x480 ? machine.Vga().ColourRgb(0) : pc::Rgb{0};
    const GraphicsLayout layout = FitGraphics(columns_, rows_, cellAspect_);
    if (!status.empty() && layout.top + layout.rows < rows_) statusRow = layout.top + layout.rows;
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
  if (machine.Mode() == pc::VideoMode::kText && !note_.empty() && rows_ > pc::TextScreen::kRows) {
    statusRow = pc::TextScreen::kRows;
  } else if (statusRow < 0 && !note_.empty() && machine.Mode() != pc::VideoMode::kText) {
    const GraphicsLayout layout = FitGraphics(columns_, rows_, cellAspect_);
    if (layout.top + layout.rows < rows_) statusRow = layout.top + layout.rows;
  }
  presentNote_ = false;
  if (statusRow >= 0) {
    // The text screen shows no parameters below it, only the pause.
    std::string line = machine.Mode() == pc::VideoMode::kText ? paused_ : status;
    if (!note_.empty()) line += (line.empty() ? "" : " \u2014 ") + note_;
    PutLine(line, statusRow, picture_);
  }
  std::string bytes;
  painter_.Paint(picture_, bytes);
  if (!bytes.empty()) Write(bytes);
  signals::SetParkRow(painter_.ParkRow());
}

void TerminalDisplay::TypeDecoded(Session& session, pc::Machine& machine) {
  for (const pc::KeyStroke& key : decoded_) {
    if (key == kPause) {
      session.Pause();
    } else {
      session.Type(machine, key);  // dropped when full
    }
  }
  decoded_.clear();
  for (const TerminalCommand command : std::exchange(decoder_.Commands(), {})) {
    if (command == TerminalCommand::kSaveScreen) {
      savePending_ = true;
    } else {
      session.ToggleCapture(machine);
    }
  }
  TakePendingSave(session, machine);
  if (presentNote_) Present(machine);
}

void TerminalDisplay::TakePendingSave(Session& session, pc::Machine& machine) {
  if (!savePending_ || !machine.Keys().Empty()) return;
  savePending_ = false;
  session.SaveScreen(machine);
}

void TerminalDisplay::CheckEscapeTimeout(Session& session, pc::Machine& machine) {
  if (decoder_.Pending() && RealNow() - lastByte_ >= TerminalKeyDecoder::kEscapeTimeout) {
    decoded_.clear();
    decoder_.Timeout(decoded_);
    TypeDecoded(session, machine);
  }
}

void TerminalDisplay::ReadInput(Session& session, pc::Machine& machine) {
  std::uint8_t buf[256];
  // Called when the terminal is readable: nothing to read at once is its end, not a wait (a
  // hung-up terminal stays readable, with nothing in it, for ever).
  bool first = true;
  for (;;) {
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) Gone();
    if (n == 0 && first) Gone();
    first = false;
    if (n <= 0) return;
    lastByte_ = RealNow();
    decoded_.clear();
    for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], decoded_);
    TypeDecoded(session, machine);
    if (static_cast<std::size_t>(n) < sizeof buf) return;
  }
}

void TerminalDisplay::WaitOnce(Session& session, pc::Machine& machine, pc::Nanos timeout) {
  const int wakeFd = signals::WakeFd();
  pollfd fds[2] = {{in_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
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
    const signals::Wakeups wakeups = signals::TakeWakeups();
    if (wakeups.continued) TakeTerminal();
    if (wakeups.resized) {
      QuerySize();
      painter_.Invalidate();
    }
    if (wakeups.continued || wakeups.resized) Present(machine);
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) Gone();
  if (fds[0].revents & POLLIN) ReadInput(session, machine);
}

void TerminalDisplay::Poll(Session& session, pc::Machine& machine) {
  WaitOnce(session, machine, 0);  // take what has arrived
  CheckEscapeTimeout(session, machine);
  TakePendingSave(session, machine);
  if (presentNote_) Present(machine);
}

void TerminalDisplay::Wait(Session& session, pc::Machine& machine, pc::Nanos until) {
  pc::Nanos timeout = -1;
  if (until != kForever) timeout = std::max<pc::Nanos>(0, until - machine.Now());
  if (decoder_.Pending()) {
    // A lone Escape is a key once no more of a sequence follows.
    const pc::Nanos escape =
        std::max<pc::Nanos>(0, lastByte_ + TerminalKeyDecoder::kEscapeTimeout - RealNow());
    timeout = timeout < 0 ? escape : std::min(timeout, escape);
  }
  WaitOnce(session, machine, timeout);
  CheckEscapeTimeout(session, machine);
  TakePendingSave(session, machine);
  if (presentNote_) Present(machine);
}

}  // namespace

std::unique_ptr<Display> MakeTerminalDisplay(const Options&, const char* name, std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "--terminal needs a terminal on standard input and output";
    return nullptr;
  }
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = "cannot read the terminal's settings";
    return nullptr;
  }
  return std::make_unique<TerminalDisplay>(name, STDIN_FILENO, STDOUT_FILENO, saved);
}

}  // namespace hosts
