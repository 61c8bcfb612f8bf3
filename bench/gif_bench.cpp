// Animated captures: ten seconds of vga_boxes (600 frames of the 60 Hz virtual clock, a figure
// drawn or erased in every one) captured as a GIF, as the headless host does it. Reports the
// file's size and how many times faster than real time it is written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "demos/program_main.h"
#include "hosts/gif_writer.h"
#include "pc/machine.h"
#include "platform/machine_access.h"
#include "platform/runtime.h"

namespace {

constexpr pc::Nanos kFrame = pc::VgaAdapter::kFrameNanos;
constexpr int kFrames = 600;  // ten seconds

// A virtual clock that hands every frame to the GIF writer as time passes it, and ends the
// session once the ten seconds are over.
class CaptureHost : public pc::Host {
 public:
  explicit CaptureHost(hosts::GifWriter& gif) : gif_(gif) {}
  void Attach(pc::Machine& machine) { machine_ = &machine; }

  void WaitInput(pc::Machine&, pc::InputWait) override { Advance(now_ + 1'000'000); }
  void AwaitEdge(pc::Machine&, pc::Nanos nextEdge) override { Advance(nextEdge); }
  void Pace(pc::Machine&) override { Advance(now_ + kFrame); }
  pc::Nanos Now() const override { return now_; }
  std::int64_t NextFrame() const { return nextFrame_; }

 private:
  // The screen as it stands is what every frame starting before `to` shows.
  void Advance(pc::Nanos to) {
    if (to <= now_) return;
    if (nextFrame_ * kFrame < to) {
      if (nextFrame_ >= kFrames) throw sys::Termination{sys::EndKind::kSessionEnd, 0, {}, {}};
      machine_->Render(frame_);
      std::string error;
      if (!gif_.AddFrame(frame_, nextFrame_ * kFrame, error)) {
        throw sys::Termination{sys::EndKind::kSessionEnd, 2, {}, error};
      }
      while (nextFrame_ * kFrame < to) ++nextFrame_;
    }
    now_ = to;
  }

  hosts::GifWriter& gif_;
  pc::Machine* machine_ = nullptr;
  pc::Frame frame_;
  pc::Nanos now_ = 0;
  std::int64_t nextFrame_ = 0;
};

void BM_CaptureBoxesTenSeconds(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "pc_gif_bench_boxes.gif").string();
  std::uintmax_t bytes = 0;
  int stored = 0;
  for (auto _ : state) {
    hosts::GifWriter gif;
    std::string error;
    if (!gif.Open(path, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    CaptureHost host(gif);
    pc::Machine machine(host);
    host.Attach(machine);
    platform::Runtime runtime(machine);
    platform::Attach(&runtime);
    try {
      ProgramMain();
    } catch (const sys::Termination& end) {
      if (end.exitCode != 0) state.SkipWithError(end.hostNote.c_str());
    }
    platform::Attach(nullptr);
    if (!gif.Close(kFrames * kFrame, error)) state.SkipWithError(error.c_str());
    stored = gif.StoredFrames();
    bytes = std::filesystem::file_size(path);
  }
  std::filesystem::remove(path);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["stored_frames"] = stored;
  // Ten seconds of session per iteration, against the time the iteration took.
  state.counters["times_real_time"] = benchmark::Counter(
      10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureBoxesTenSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
