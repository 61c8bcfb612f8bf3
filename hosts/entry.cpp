#include "hosts/entry.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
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

namespace hosts {

// Front ends built into this binary besides the headless one; each returns null with `error`
// set when it cannot run here.
std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const Options& options, const char* name,
                                             std::string& error);
std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const Options& options, const char* name,
                                               std::string& error);

namespace {

std::unique_ptr<FrontEnd> MakeFrontEnd(const Options& options, const char* name,
                                       std::string& error) {
  if (options.headless) {
    std::vector<ScriptItem> script;
    if (options.haveKeys && !ParseKeyScript(options.keys, script, error)) return nullptr;
    return std::make_unique<HeadlessHost>(std::move(script));
  }
  if (options.terminal) return MakeTerminalFrontEnd(options, name, error);
  return MakeWindowFrontEnd(options, name, error);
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
  try {
    frontEnd->Begin(*machine);
    exitCode = program();
  } catch (sys::Termination& t) {
    exitCode = t.exitCode;
    if (!t.consoleMessage.empty()) {
      crt::Write(t.consoleMessage);
      crt::WriteLn();
      std::fprintf(stderr, "%s\n", t.consoleMessage.c_str());
    }
    if (!t.hostNote.empty()) std::fprintf(stderr, "%s\n", t.hostNote.c_str());
    end = std::move(t);
  }
  if (!options.finalSnap.empty()) {
    if (!WriteSnapshot(options.finalSnap, *machine, error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    }
  }
  try {
    frontEnd->End(*machine, end ? &*end : nullptr);
  } catch (sys::Termination&) {
    // The window was closed while showing the final screen.
  }
  platform::Attach(nullptr);
#ifdef __EMSCRIPTEN__
  // After the program has slept on the browser, returning from main no longer reaches the
  // runtime's exit; end it explicitly so that the page learns the exit code.
  emscripten_force_exit(exitCode);
#endif
  return exitCode;
}

}  // namespace hosts
