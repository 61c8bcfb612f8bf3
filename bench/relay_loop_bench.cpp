// Cost of relay_loop: its model per sample, at its default dead time of one sample and at the
// longest dead time the line holds, and one whole run with the frame and the drawing.
#include <memory>

#include "bench/model_bench.h"
#include "bench/support/simulator_screen.h"
#include "blocks/dead_time.h"
#include "pc/machine.h"
#include "platform/graph.h"
#include "platform/machine_access.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace {

// The default dead time of 0.1 s at sampling time T.
void StepRelayLoop(benchmark::State& state, double sampleTime, int expectedDelay) {
  RunParams.SampleTime = sampleTime;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != expectedDelay) {
    state.SkipWithError("unexpected dead time");
    return;
  }
  StepModel(state);
}

void BM_RelayLoopStepDefaults(benchmark::State& state) {
  StepRelayLoop(state, 0.1, 1);
}
BENCHMARK(BM_RelayLoopStepDefaults);

void BM_RelayLoopStepDeadTime100(benchmark::State& state) {
  StepRelayLoop(state, 0.001, 100);
}
BENCHMARK(BM_RelayLoopStepDeadTime100);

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
}
~GraphicsScreen() {
  platform::Attach(nullptr);
}
GraphicsScreen(const GraphicsScreen&) = delete;
GraphicsScreen& operator=(const GraphicsScreen&) = delete;

private:
testing_support::TestHost host_;
std::unique_ptr<pc::Machine> machine_ = std::make_unique<pc::Machine>(host_);
}
;

// One whole run as the main program makes it: frame, reset, every sample computed and drawn,
// over the 32,768 samples a run can have; the limit cycle gives a riser at most samples.
void BM_RelayLoopRun(benchmark::State& state) {
  bench_support::SimulatorScreen screen(0.1, 0.1 * 32768);
  ModelInit();
  for (auto _ : state) {
    DrawFrame(RunParams.ClearBeforeRun);
    ModelReset();
    PlotResponse();
  }
  state.SetItemsProcessed(state.iterations() * 32768);
}
BENCHMARK(BM_RelayLoopRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
