// A front end: a host that also sees the program start and end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/termination.h"

namespace hosts {

class Display;

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool terminal = false;
  bool fullscreen = false;
  int scale = 0;          // 0: chosen to fit the desktop
  bool aspect43 = false;  // --aspect 4:3: every screen at 4:3, as on the PC's monitor
  bool haveKeys = false;
  std::string keys;         // the key script (from --keys or the file of --keys-file)
  std::string finalSnap;    // --final-snap FILE
  std::string exportPath;   // --export FILE.csv (the simulators only)
  std::string recordPath;   // --record FILE
  std::string capturePath;  // --capture FILE.gif
};

class FrontEnd : public pc::Host {
 public:
  // Before the program's first statement.
  virtual void Begin(pc::Machine& /*machine*/) {}
  // After the program has ended, by returning (`end` is null) or by a termination, with
  // `exitCode`. The final snapshot is already written. A window keeps showing the screen here.
  virtual void End(pc::Machine& /*machine*/, const pc::Termination* /*end*/, int /*exitCode*/) {}
  // A simulator's run is about to be drawn with the parameters of `line`: shown beside the PC's
  // screen where the front end has room for it.
  virtual void ShowParameters(const std::string& /*line*/) {}
};

// The exit status when the display goes away while the program runs.
inline constexpr int kDisplayLostStatus = 69;
// Ends the process at once when the connection to the display is lost, from inside the display
// library, which cannot carry on: while the program runs, the final snapshot is written and
// the status is kDisplayLostStatus; once it has ended (the window showing its final screen),
// the status is the program's own.
[[noreturn]] void EndAfterDisplayLost();
// Has a lost connection to the X server end the session by EndAfterDisplayLost (the window,
// when it runs on X11).
void WatchX11Connection();
// Displays of a session (session.h) built into this binary besides the headless one
// (headless_host.h); each returns null with `error` set when it cannot run here. A build
// without a window or a terminal links a variant that always refuses (no_window.cpp; the web
// page's is web_host.cpp).
std::unique_ptr<Display> MakeWindowDisplay(const Options& options, const char* name,
                                           std::string& error);
std::unique_ptr<Display> MakeTerminalDisplay(const Options& options, const char* name,
                                             std::string& error);

// The largest key script file that --keys-file takes.
inline constexpr std::size_t kMaxKeyScriptFileBytes = 16u << 20;

// Parses the host options; false with `error` set for a malformed option or key script.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string UsageText(const std::string& program);
// "PROGRAM (pcloops) VERSION" and a line end.
std::string VersionText(const std::string& program);
// The key script of a --keys-file: every line end (LF or CR LF) but a final one types Enter,
// so that a file holds one answer per line.
std::string KeyFileScript(std::string_view content);

}  // namespace hosts
