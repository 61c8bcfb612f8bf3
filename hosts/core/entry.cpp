#include "hosts/core/entry.h"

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

#include "hosts/core/displays.h"
#include "hosts/core/key_script.h"
#include "hosts/core/options.h"
#include "hosts/core/parameter_line.h"
#include "hosts/core/session.h"
#include "hosts/headless/headless_display.h"
#include "hosts/outputs/key_recorder.h"
#include "hosts/outputs/snapshot.h"
#ifdef PC_HAVE_EXPORT
#include "hosts/outputs/run_export.h"
#endif
#include "pc/machine.h"
#include "platform/crt.h"
#include "platform/run_log.h"
#include "platform/runtime.h"

#ifdef PC_HAVE_TERMINAL
#include <unistd.h>
#endif

namespace hosts {

namespace {

#ifdef __EMSCRIPTEN__
// The page keeps the script of the keys typed so far.
EM_JS(void, JsRecordKeys, (const char* piece), { Module.pc.recordKeys(UTF8ToString(piece)); });
#endif

// The running session, as far as EndAfterDisplayLost needs it.
struct LiveRun {
  const char* name = nullptr;
  const Options* options = nullptr;
  const pc::Machine* machine = nullptr;
  bool ended = false;  // the program has ended and its final snapshot is written
  int exitCode = 0;    // once ended
#ifdef PC_HAVE_EXPORT
  CsvExport* csv = nullptr;  // the export, kept up to the last computed sample
#endif
};
LiveRun live;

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
std::unique_ptr<Session> MakeSession(Options& options, const char* name, std::string& error) {
  KeyScript script;
  if (options.haveKeys && !(options.keysFromFile ? ParseKeyFile(options.keys, script, error)
                                                 : ParseKeyScript(options.keys, script, error))) {
    return nullptr;
  }
  std::unique_ptr<Display> display = MakeDisplay(options, name, error);
  if (!display) return nullptr;
  return std::make_unique<Session>(std::move(display), std::move(script),
                                   options.headless ? "headless" : name);
}
// What a simulator reports of its runs goes to the front end (the parameters) and to the
// export file, if there is one. A failed write ends the session.
class SessionRunLog final : public pc::RunLog {
 public:
  SessionRunLog(std::string program, Session& session)
      : program_(std::move(program)), session_(session) {}

#ifdef PC_HAVE_EXPORT
  void ExportTo(CsvExport* csv) {
    csv_ = csv;
  }
#endif

  void BeginRun(const pc::RunSettings& run) override {
    session_.ShowParameters(ParameterLine(program_, run));
#ifdef PC_HAVE_EXPORT
    std::string error;
    if (csv_ && !csv_->BeginRun(program_, run, error)) Stop(error);
#endif
  }

  bool WantsSamples() const override {
#ifdef PC_HAVE_EXPORT
    return csv_ != nullptr;
#else
    return false;
#endif
  }

  void Sample(std::int64_t k, double t, double u, double y) override {
#ifdef PC_HAVE_EXPORT
    std::string error;
    if (csv_ && !csv_->Row(k, t, u, y, error)) Stop(error);
#else
    (void)k, (void)t, (void)u, (void)y;
#endif
  }

 private:
  [[noreturn]] void Stop(const std::string& error) {
    throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, program_ + ": " + error};
  }

  std::string program_;
  Session& session_;
#ifdef PC_HAVE_EXPORT
  CsvExport* csv_ = nullptr;
#endif
};

}  // namespace

int Run(int argc, char** argv, const char* name, ProgramFunction program, std::string_view about,
        ProgramKind kind) {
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
  if (!options.exportPath.empty() && kind != ProgramKind::kSimulator) {
    std::fprintf(stderr,
                 "%s: --export is for the simulators (integrator_loop, relay_loop, "
                 "deadtime_loop, gain_loop), whose runs have samples\n",
                 name);
    return 2;
  }
#ifdef PC_HAVE_EXPORT
  CsvExport csv;
  if (!options.exportPath.empty() && !csv.Open(options.exportPath, error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
#else
  if (!options.exportPath.empty()) {
    std::fprintf(stderr, "%s: this build writes no export files\n", name);
    return 2;
  }
#endif
  std::unique_ptr<Session> session = MakeSession(options, name, error);
  if (!session) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  auto machine = std::make_unique<pc::Machine>(*session);
  // The platform's state for this run, beside the machine it acts on.
  auto runtime = std::make_unique<platform::Runtime>(*machine);
  platform::Attach(runtime.get());
  live = {name, &options, machine.get(), false, 0};
  SessionRunLog runLog(name, *session);
#ifdef PC_HAVE_EXPORT
  if (csv.IsOpen()) runLog.ExportTo(&csv);
  live.csv = &csv;
#endif
  if (kind == ProgramKind::kSimulator) platform::AttachRunLog(&runLog);
#ifdef __EMSCRIPTEN__
  // The web page records every session in memory; its "Save keys" button saves the script.
  if (options.recordPath.empty()) {
    auto recorder = std::make_unique<KeyRecorder>();
    recorder->Open("", error);
    recorder->OnAppend([](const std::string& piece) { JsRecordKeys(piece.c_str()); });
    session->Record(std::move(recorder));
  }
#endif
  if (!options.recordPath.empty()) {
    auto recorder = std::make_unique<KeyRecorder>();
    if (!recorder->Open(options.recordPath, error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return 2;
    }
    session->Record(std::move(recorder));
  }
  if (!options.capturePath.empty() &&
      !session->StartCapture(*machine, options.capturePath, error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 2;
  }
  std::optional<pc::Termination> end;
  int exitCode = 0;
  // Messages for standard error. In the terminal front end standard error is the screen being
  // drawn on, so they wait until End() has given the terminal back.
  std::string messages;
  try {
    session->Begin(*machine);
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
  platform::AttachRunLog(nullptr);
  if (!session->FinishFiles(*machine, error)) {
    messages += std::string(name) + ": " + error + "\n";
    if (exitCode == 0) exitCode = 2;
  }
#ifdef PC_HAVE_EXPORT
  // The rows up to the last computed sample, also after a runtime error.
  if (!csv.Close(error)) {
    messages += std::string(name) + ": " + error + "\n";
    if (exitCode == 0) exitCode = 2;
  }
#endif
  if (!options.finalSnap.empty()) {
    if (!WriteSnapshot(options.finalSnap, *machine, error)) {
      messages += std::string(name) + ": " + error + "\n";
      // A normal end whose final snapshot is lost is no success; an error's own status stays.
      if (exitCode == 0) exitCode = 2;
    }
  }
  live.ended = true;
  live.exitCode = exitCode;
  if (!options.terminal) {
    std::fputs(messages.c_str(), stderr);
    messages.clear();
  }
  try {
    session->End(*machine, end ? &*end : nullptr, exitCode);
  } catch (pc::Termination&) {
    // The window was closed while showing the final screen.
  }
  std::fputs(messages.c_str(), stderr);
  live = {};
  platform::Attach(nullptr);
  return exitCode;
}

void EndAfterDisplayLost() {
  if (!live.machine) std::_Exit(kDisplayLostStatus);
  if (live.ended) {
    std::fflush(stdout);
    std::_Exit(live.exitCode);
  }
  std::fprintf(stderr, "%s: the connection to the display was lost\n", live.name);
  std::string error;
#ifdef PC_HAVE_EXPORT
  if (live.csv && !live.csv->Close(error))
    std::fprintf(stderr, "%s: %s\n", live.name, error.c_str());
#endif
  const std::string& finalSnap = live.options->finalSnap;
  if (!finalSnap.empty() && !WriteSnapshot(finalSnap, *live.machine, error)) {
    std::fprintf(stderr, "%s: %s\n", live.name, error.c_str());
  }
  std::fflush(stdout);
  std::_Exit(kDisplayLostStatus);
}

}  // namespace hosts
