// Animated captures: vga_boxes headless with the key after ten seconds (600 frames of the 60 Hz
// virtual clock, a figure drawn or erased in every one) captured as a GIF by the session core.
// Reports the file's size and how many times faster than real time it is written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "demos/program_main.h"
#include "hosts/headless_host.h"
#include "hosts/key_script.h"
#include "hosts/session.h"
#include "pc/machine.h"
#include "platform/machine_access.h"

namespace {

// The headless session as `vga_boxes --headless --keys '{frames:600}x' --capture FILE` runs it:
// the key comes after ten seconds and ends the program after the pass it falls in (at frame
// 666, 11.1 s).
void BM_CaptureBoxesTenSeconds(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "pc_gif_bench_boxes.gif").string();
  std::uintmax_t bytes = 0;
  double sessionSeconds = 0;
  for (auto _ : state) {
    hosts::KeyScript script;
    std::string error;
    if (!hosts::ParseKeyScript("{frames:600}x", script, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    hosts::Session session(std::make_unique<hosts::HeadlessDisplay>(), std::move(script),
                           "headless");
    pc::Machine machine(session);
    platform::Runtime runtime(machine);
    platform::Attach(&runtime);
    if (!session.StartCapture(machine, path, error)) {
      state.SkipWithError(error.c_str());
      platform::Attach(nullptr);
      return;
    }
    try {
      session.Begin(machine);
      ProgramMain();
    } catch (const pc::Termination& end) {
      state.SkipWithError(end.hostNote.c_str());
    }
    sessionSeconds = static_cast<double>(session.Now()) / 1e9;
    if (!session.FinishFiles(machine, error)) state.SkipWithError(error.c_str());
    platform::Attach(nullptr);
    bytes = std::filesystem::file_size(path);
  }
  std::filesystem::remove(path);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["session_s"] = sessionSeconds;
  // Seconds of session per second of capturing.
  state.counters["times_real_time"] = benchmark::Counter(
      sessionSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureBoxesTenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
