#include "hosts/core/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/displays.h"
#include "hosts/core/end_signals.h"
#include "hosts/core/entry_variant.h"
#include "hosts/core/key_script.h"
#include "hosts/core/message_item.h"
#include "hosts/core/options.h"
#include "hosts/core/parameter_line.h"
#include "hosts/core/session.h"
#include "hosts/headless/headless_display.h"
#include "hosts/outputs/key_recorder.h"
#include "hosts/outputs/output_check.h"
#include "hosts/outputs/report.h"
#include "hosts/outputs/run_export.h"
#include "hosts/outputs/snapshot.h"
#ifdef __EMSCRIPTEN__
#include "hosts/web/web_runs.h"
#endif
#include "pc/machine.h"
#include "platform/crt.h"
#include "platform/run_log.h"
#include "platform/runtime.h"

namespace hosts {

namespace {

// The running session, as far as EndAfterDisplayLost needs it.
struct LiveRun {
  const char* name = nullptr;
  const Options* options = nullptr;
  pc::Machine* machine = nullptr;
  Session* session = nullptr;
  RunExport* runExport = nullptr;  // kept up to the last computed sample
  SessionReport* report = nullptr;
  bool ended = false;  // the program has ended and its final snapshot is written
  int exitCode = 0;    // once ended
};
LiveRun live;

// For the scope of one run: the platform acting on the run's runtime, and the run known to
// EndAfterDisplayLost. However Run leaves, nothing points at its objects afterwards.
class RunAttachment {
 public:
  RunAttachment(platform::Runtime& runtime, const LiveRun& run) {
    platform::Attach(&runtime);
    live = run;
  }
  ~RunAttachment() {
    platform::AttachRunLog(nullptr);
    platform::Attach(nullptr);
    live = {};
  }
  RunAttachment(const RunAttachment&) = delete;
  RunAttachment& operator=(const RunAttachment&) = delete;
};

bool HaveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Chooses the display; sets options.terminal when the terminal is chosen without being asked
// for (no display, or no window in this build, but a terminal).
std::unique_ptr<Display> MakeDisplay(Options& options, const char* name, std::string& error) {
  if (options.headless) return std::make_unique<HeadlessDisplay>();
  const bool inTerminal = StartedFromTerminal();
  if (!options.terminal && !HaveDisplay() && inTerminal) options.terminal = true;
  if (options.terminal) return MakeTerminalDisplay(options, name, error);
  std::unique_ptr<Display> window = MakeWindowDisplay(options, name, error);
  if (!window && inTerminal) {
    std::string terminalError;
    if (auto terminal = MakeTerminalDisplay(options, name, terminalError)) {
      options.terminal = true;
      error.clear();
      return terminal;
    }
  }
  return window;
}

// Every file the session is to write, as the options and the key script name them.
std::vector<PlannedOutput> PlannedOutputs(const Options& options, const KeyScript& script) {
  std::vector<PlannedOutput> outputs;
  if (!options.finalSnap.empty())
    outputs.push_back({"--final-snap", options.finalSnap, false, true});
  if (!options.exportPath.empty())
    outputs.push_back({"--export", options.exportPath, false, false});
  if (!options.capturePath.empty()) {
    outputs.push_back({"--capture", options.capturePath, false, false});
  }
  if (!options.reportPath.empty())
    outputs.push_back({"--report", options.reportPath, false, false});
  if (!options.recordPath.empty()) outputs.push_back({"--record", options.recordPath, true, false});
  if (ScriptSnapshotsAreFiles()) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < script.Size(); ++i) {
      const KeyScript::Item item = script.At(i);
      if (item.kind != KeyScript::Kind::kSnap && item.kind != KeyScript::Kind::kShot) continue;
      if (!seen.insert(item.path).second) continue;
      outputs.push_back({item.kind == KeyScript::Kind::kSnap ? "{snap:}" : "{shot:}",
                         std::string(item.path), false, true});
    }
  }
  return outputs;
}

// The session's files opened, the record last: it is written in place, so it is opened only
// once nothing else can refuse the session.
bool OpenOutputs(const Options& options, const char* name, ProgramKind kind, Session& session,
                 pc::Machine& machine, std::unique_ptr<RunExport>& runExport,
                 std::unique_ptr<SessionReport>& report, std::string& error) {
  if (!options.exportPath.empty()) {
    runExport = OpenRunExport(options.exportPath, error);
    if (!runExport) return false;
  }
  if (!options.reportPath.empty()) {
    std::string version = VersionText(name);
    while (!version.empty() && version.back() == '\n') version.pop_back();
    report = OpenSessionReport(options.reportPath, name, version, kind == ProgramKind::kSimulator,
                               error);
    if (!report) return false;
    session.OnSnapshot([&report = *report](const std::string& path) { report.AddSnapshot(path); });
  }
  if (!options.capturePath.empty() && !session.StartCapture(machine, options.capturePath, error)) {
    return false;
  }
  if (!options.recordPath.empty()) {
    auto recorder = std::make_unique<KeyRecorder>();
    if (!recorder->Open(options.recordPath, error)) return false;
    session.Record(std::move(recorder));
  }
  KeepSessionKeys(session, options);
  return true;
}

// What a simulator reports of its runs goes to the front end (the parameters) and to the
// export file and the report, where there are. A failed write ends the session.
class SessionRunLog final : public pc::RunLog {
 public:
  SessionRunLog(std::string program, Session& session, RunExport* runExport, RunExport* report)
      : program_(std::move(program)), session_(session), export_(runExport), report_(report) {}

  void BeginRun(const pc::RunSettings& run) override {
    session_.ShowParameters(ParameterLine(program_, run));
#ifdef __EMSCRIPTEN__
    web::PanelBeginRun(program_, run);
#endif
    std::string error;
    if (export_ && !export_->BeginRun(program_, run, error)) Stop(error);
    if (report_ && !report_->BeginRun(program_, run, error)) Stop(error);
  }

#ifdef __EMSCRIPTEN__
  // The page's run panel, the export and the report. A long run is reduced by the plotter for
  // the panel alone; with a file that takes every sample, the panel reduces it itself.
  bool WantsSamples() const override {
    return web::PanelWanted() || export_ != nullptr || report_ != nullptr;
  }
  std::int64_t SampleBucket() const override {
    return export_ != nullptr || report_ != nullptr ? 0 : web::PanelBucket();
  }
#else
  bool WantsSamples() const override {
    return export_ != nullptr || report_ != nullptr;
  }
#endif

  void Sample(std::int64_t k, double t, double u, double y) override {
#ifdef __EMSCRIPTEN__
    web::PanelSample(k, t, u, y, export_ == nullptr && report_ == nullptr);
#endif
    if (export_ == nullptr && report_ == nullptr) return;
    std::string error;
    if (export_ && !export_->Row(k, t, u, y, error)) Stop(error);
    if (report_ && !report_->Row(k, t, u, y, error)) Stop(error);
  }

 private:
  [[noreturn]] void Stop(const std::string& error) {
    throw pc::Termination{pc::EndKind::kSessionEnd, 2, {}, program_ + ": " + error};
  }

  std::string program_;
  Session& session_;
  RunExport* export_;
  RunExport* report_;
};

// --help and --version; the exit code.
int Tell(const Options& options, const char* name, std::string_view about) {
  const std::string text = options.help
                               ? UsageText(name) + (about.empty() ? "" : "\n") + std::string(about)
                               : VersionText(name);
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: standard output: %s\n", name, std::strerror(errno));
    return 2;
  }
  return 0;
}

// "PROGRAM: wrote runs.csv, session.html" for the files a session wrote (the record, the
// capture, the export, the report and the final snapshot), or nothing when it wrote none.
std::string WrittenNote(const char* name, const Options& options, bool finalWritten) {
  std::string files;
  auto add = [&files](const std::string& path) {
    if (path.empty()) return;
    files += (files.empty() ? "" : ", ") + MessageItem(path);
  };
  add(options.recordPath);
  add(options.capturePath);
  add(options.exportPath);
  add(options.reportPath);
  if (finalWritten) add(options.finalSnap);
  return files.empty() ? std::string() : std::string(name) + ": wrote " + files + "\n";
}

int Refuse(const char* name, const std::string& error) {
  std::fprintf(stderr, "%s: %s\n", name, error.c_str());
  return 2;
}

// Runs the program in the session whose files are open, and finishes them: the capture, the
// record and the export, then the final snapshot. The exit code.
int RunSession(const char* name, ProgramFunction program, Options& options, Session& session,
               pc::Machine& machine, RunExport* runExport, SessionReport* report) {
  std::optional<pc::Termination> end;
  int exitCode = 0;
  // Messages for standard error. In the terminal front end standard error is the screen being
  // drawn on, so they wait until End() has given the terminal back.
  std::string messages;
  auto fail = [&](const std::string& error) {
    messages += std::string(name) + ": " + error + "\n";
    // A normal end whose file is lost is no success; an error's own status stays.
    if (exitCode == 0) exitCode = 2;
  };
  try {
    session.Begin(machine);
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
  std::string error;
  if (!session.FinishFiles(machine, error)) fail(error);
  // The rows up to the last computed sample, also after a runtime error or a signal.
  if (runExport && !runExport->Close(error)) fail(error);
  bool finalWritten = false;
  if (!options.finalSnap.empty()) {
    finalWritten = WriteSnapshot(options.finalSnap, machine, error);
    if (!finalWritten) fail(error);
  }
  if (report) {
    report->AddFinalScreen(machine, finalWritten ? options.finalSnap : std::string());
    if (!report->Close(error)) fail(error);
  }
  // The terminal's screen stays as the program left it: one line below it names the files the
  // session wrote.
  if (options.terminal) messages += WrittenNote(name, options, finalWritten);
  live.ended = true;
  live.exitCode = exitCode;
  if (!options.terminal) {
    std::fputs(messages.c_str(), stderr);
    messages.clear();
  }
  try {
    session.End(machine, end ? &*end : nullptr, exitCode);
  } catch (pc::Termination&) {
    // The window was closed while showing the final screen.
  }
  std::fputs(messages.c_str(), stderr);
  // A signal while the final screen was shown ends the process as one while the program ran.
  if (const int signal = PendingEndSignal(); signal != 0) exitCode = kSignalStatusBase + signal;
  return exitCode;
}

}  // namespace

int Run(int argc, char** argv, const char* name, ProgramFunction program, std::string_view about,
        ProgramKind kind) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return Refuse(name, error);
  if (options.help || options.version) return Tell(options, name, about);
  if (!options.exportPath.empty() && kind != ProgramKind::kSimulator) {
    return Refuse(name,
                  "--export is for the simulators (integrator_loop, relay_loop, deadtime_loop, "
                  "gain_loop), whose runs have samples");
  }
  KeyScript script;
  if (options.haveKeys && !(options.keysFromFile ? ParseKeyFile(options.keys, script, error)
                                                 : ParseKeyScript(options.keys, script, error))) {
    return Refuse(name, error);
  }
  // Every file checked before anything is opened or the display chosen: a refused session
  // leaves every file as it was.
  if (!CheckOutputs(PlannedOutputs(options, script), error)) return Refuse(name, error);
  std::unique_ptr<Display> display = MakeDisplay(options, name, error);
  if (!display) return Refuse(name, error);
  auto session = std::make_unique<Session>(std::move(display), std::move(script),
                                           options.headless ? "headless" : name);
  auto machine = std::make_unique<pc::Machine>(*session);
  // The platform's state for this run, beside the machine it acts on.
  auto runtime = std::make_unique<platform::Runtime>(*machine);
  std::unique_ptr<RunExport> runExport;
  std::unique_ptr<SessionReport> report;
  if (!OpenOutputs(options, name, kind, *session, *machine, runExport, report, error)) {
    return Refuse(name, error);
  }
  const RunAttachment attachment(*runtime, LiveRun{name, &options, machine.get(), session.get(),
                                                   runExport.get(), report.get()});
  SessionRunLog runLog(name, *session, runExport.get(), report.get());
  if (kind == ProgramKind::kSimulator) platform::AttachRunLog(&runLog);
  const EndSignalScope signals;
  return RunSession(name, program, options, *session, *machine, runExport.get(), report.get());
}

void EndAfterDisplayLost() {
  if (!live.machine) std::_Exit(kDisplayLostStatus);
  if (live.ended) {
    std::fflush(stdout);
    std::_Exit(live.exitCode);
  }
  std::fprintf(stderr, "%s: the connection to the display was lost\n", live.name);
  std::string error;
  // The files finished as at any end: the capture closed, the export's rows whole.
  live.session->DisplayLost();
  if (!live.session->FinishFiles(*live.machine, error)) {
    std::fprintf(stderr, "%s: %s\n", live.name, error.c_str());
  }
  if (live.runExport && !live.runExport->Close(error)) {
    std::fprintf(stderr, "%s: %s\n", live.name, error.c_str());
  }
  const std::string& finalSnap = live.options->finalSnap;
  const bool finalWritten = !finalSnap.empty() && WriteSnapshot(finalSnap, *live.machine, error);
  if (!finalSnap.empty() && !finalWritten) {
    std::fprintf(stderr, "%s: %s\n", live.name, error.c_str());
  }
  if (live.report) {
    live.report->AddFinalScreen(*live.machine, finalWritten ? finalSnap : std::string());
    if (!live.report->Close(error)) std::fprintf(stderr, "%s: %s\n", live.name, error.c_str());
  }
  std::fflush(stdout);
  std::_Exit(kDisplayLostStatus);
}

}  // namespace hosts
