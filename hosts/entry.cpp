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
#include <string>
#include <string_view>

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

// Chooses the front end; sets options.terminal when the terminal is chosen without being asked
// for (no display, or no window in this build, but a terminal).
std::unique_ptr<FrontEnd> MakeFrontEnd(Options& options, const char* name, std::string& error) {
  if (options.headless) {
    KeyScript script;
    if (options.haveKeys && !ParseKeyScript(options.keys, script, error)) return nullptr;
    return MakeHeadlessFrontEnd(std::move(script));
  }
  if (!options.terminal && !HaveDisplay() && InTerminal()) options.terminal = true;
  if (options.terminal) return MakeTerminalFrontEnd(options, name, error);
  std::unique_ptr<FrontEnd> window = MakeWindowFrontEnd(options, name, error);
  if (!window && InTerminal()) {
    std::string terminalError;
    if (auto terminal = MakeTerminalFrontEnd(options, name, terminalError)) {
      options.terminal = true;
      error.clear();
      return terminal;
    }
  }
  return window;
}

}  // namespace

int Run(int argc, char** argv, const char* name, ProgramFunction program, std::string_view about) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    const std::string text =
        options.help ? UsageText(name) + (about.empty() ? "" : "\n") + std::string(about)
                     : VersionText(name);
    std::fputs(text.c_str(), stdout);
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
  // The platform's state for this run, beside the machine it acts on.
  auto runtime = std::make_unique<platform::Runtime>(*machine);
  platform::Attach(runtime.get());
  std::optional<pc::Termination> end;
  int exitCode = 0;
  // Messages for standard error. In the terminal front end standard error is the screen being
  // drawn on, so they wait until End() has given the terminal back.
  std::string messages;
  try {
    frontEnd->Begin(*machine);
    exitCode = program();
  } catch (pc::Termination& t) {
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
    frontEnd->End(*machine, end ? &*end : nullptr);
  } catch (pc::Termination&) {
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
