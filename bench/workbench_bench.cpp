// Speed of the simulators' runs: one whole run of gain_loop (frame, model and drawing) over
// 32,768 samples, and the gain loop model alone per sample.
#include <benchmark/benchmark.h>

#include <memory>

#include "models/gain_loop/gain_loop.h"
#include "pc/machine.h"
#include "platform/graph.h"
#include "platform/machine_access.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace {

// The emulated PC in graphics mode with the simulators' geometry and a step excitation.
class Workbench {
 public:
  Workbench(double sampleTime, double timeRange) {
    platform::Attach(machine_.get());
    RunParams = RunParamsRecord{};
    RunParams.GraphMode = graph::CGAHi;
    RunParams.PlotWidth = 600;
    RunParams.UnitHeight = 60;
    std::int16_t driver = graph::CGA;
    graph::InitGraph(driver, RunParams.GraphMode, "a:\\");
    RunParams.MaxX = static_cast<std::int16_t>(graph::GetMaxX());
    RunParams.MaxY = static_cast<std::int16_t>(graph::GetMaxY());
    EnterGraphics();
    RunParams.SampleTime = sampleTime;
    RunParams.TimeRange = timeRange;
    RunParams.AmpFactor = 1;
    RunParams.Excitation = ExcitationKind::Step;
    RunParams.ClearBeforeRun = true;
    UpdateSampling();
    ModelInit();
  }
  ~Workbench() { platform::Attach(nullptr); }
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

 private:
  testing_support::TestHost host_;
  std::unique_ptr<pc::Machine> machine_ = std::make_unique<pc::Machine>(host_);
};

// One run as the main program does it: frame, reset, every sample computed and drawn. The
// default gains alternate between 1 and 0, so every sample has a 60-pixel riser.
void BM_GainLoopRun(benchmark::State& state) {
  const auto samples = static_cast<double>(state.range(0));
  Workbench bench(0.5, 0.5 * samples);
  for (auto _ : state) {
    DrawFrame(RunParams.ClearBeforeRun);
    ModelReset();
    PlotResponse();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GainLoopRun)->Arg(32768)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The model alone: one ModelStep per sample, with F3 so that the output settles at 2/3.
void BM_GainLoopModelStep(benchmark::State& state) {
  Workbench bench(0.5, 10);
  ModelKey(61);
  constexpr std::int32_t kSamples = 4096;
  for (auto _ : state) {
    ModelReset();
    for (std::int32_t k = 0; k < kSamples; ++k) benchmark::DoNotOptimize(ModelStep(k));
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_GainLoopModelStep);

}  // namespace

BENCHMARK_MAIN();
