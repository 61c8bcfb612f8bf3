#include "hosts/entry.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "hosts/front_end.h"
#include "hosts/headless_host.h"
#include "hosts/key_script.h"
#include "hosts/snapshot.h"
#include "pc/machine.h"
#include "platform/crt.h"
#include "platform/machine_access.h"

#ifdef PC_HAVE_TERMINAL
#include <unistd.h>
#endif

namespace hosts {

// Displays built into this binary besides the headless one; each returns null with `error`
// set when it cannot run here.
std::unique_ptr<Display> MakeWindowDisplay(const Options& options, const char* name,
                                           std::string& error);
std::unique_ptr<Display> MakeTerminalDisplay(const Options& options, const char* name,
                                             std::string& error);

namespace {

// True when the program was started from a terminal (standard input and output are one).
bool InTerminal() {
#ifdef PC_HAVE_TERMINAL
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
#else
  return false;
#endif
}

bool HaveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Chooses the display; sets options.terminal when the terminal is chosen without being asked
// for (no display, or no window in this build, but a terminal).
std::unique_ptr<Display> MakeDisplay(Options& options, const char* name, std::string& error) {
  if (options.headless) return std::make_unique<HeadlessDisplay>();
  if (!options.terminal && !HaveDisplay() && InTerminal()) options.terminal = true;
  if (options.terminal) return MakeTerminalDisplay(options, name, error);
  std::unique_ptr<Display> window = MakeWindowDisplay(options, name, error);
  if (!window && InTerminal()) {
    std::string terminalError;
    if (auto terminal = MakeTerminalDisplay(options, name, terminalError)) {
      options.terminal = true;
      error.clear();
      return terminal;
    }
  }
  return window;
}

// The session of the chosen display with the options' key script.
std::unique_ptr<FrontEnd> MakeFrontEnd(Options& options, const char* name, std::string& error) {
  KeyScript script;
  if (options.haveKeys && !ParseKeyScript(options.keys, script, error)) return nullptr;
  std::unique_ptr<Display> display = MakeDisplay(options, name, error);
  if (!display) return nullptr;
  return std::make_unique<Session>(std::move(display), std::move(script),
                                   options.headless ? "headless" : name);
}

}  // namespace

int Run(int argc, char** argv, const char* name, ProgramFunction program) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(name).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "%s: standard output: %s\n", name, std::strerror(errno));
      return 2;
    }
    return 0;
  }
  std::unique_ptr<FrontEnd> frontEnd = MakeFrontEnd(options, name, error);
  if (!frontEnd) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  auto machine = std::make_unique<pc::Machine>(*frontEnd);
  platform::Attach(machine.get());
  std::optional<sys::Termination> end;
  int exitCode = 0;
  // Messages for standard error. In the terminal front end standard error is the screen being
  // drawn on, so they wait until End() has given the terminal back.
  std::string messages;
  try {
    frontEnd->Begin(*machine);
    exitCode = program();
  } catch (sys::Termination& t) {
    exitCode = t.exitCode;
    if (!t.consoleMessage.empty()) {
      crt::Write(t.consoleMessage);
      crt::WriteLn();
      messages += t.consoleMessage + "\n";
    }
    if (!t.hostNote.empty()) messages += t.hostNote + "\n";
    end = std::move(t);
  }
  if (!options.finalSnap.empty()) {
    if (!WriteSnapshot(options.finalSnap, *machine, error)) {
      messages += std::string(name) + ": " + error + "\n";
      // A normal end whose final snapshot is lost is no success; an error's own status stays.
      if (exitCode == 0) exitCode = 2;
    }
  }
  if (!options.terminal) {
    std::fputs(messages.c_str(), stderr);
    messages.clear();
  }
  try {
    frontEnd->End(*machine, end ? &*end : nullptr, exitCode);
  } catch (sys::Termination&) {
    // The window was closed while showing the final screen.
  }
  std::fputs(messages.c_str(), stderr);
  platform::Attach(nullptr);
#ifdef __EMSCRIPTEN__
  // After the program has slept on the browser, returning from main no longer reaches the
  // runtime's exit; end it explicitly so that the page learns the exit code.
  emscripten_force_exit(exitCode);
#endif
  return exitCode;
}

}  // namespace hosts
