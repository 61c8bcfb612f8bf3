// For the simulators' benchmarks: the emulated PC in graphics mode with the simulators'
// geometry, as the dialog leaves it for a step response with clearing.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "platform/graph.h"
#include "platform/machine_access.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace bench_support {

class SimulatorScreen {
 public:
  SimulatorScreen(double sampleTime, double timeRange) {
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
  }
  ~SimulatorScreen() { platform::Attach(nullptr); }
  SimulatorScreen(const SimulatorScreen&) = delete;
  SimulatorScreen& operator=(const SimulatorScreen&) = delete;

 private:
  testing_support::TestHost host_;
  std::unique_ptr<pc::Machine> machine_ = std::make_unique<pc::Machine>(host_);
};

}  // namespace bench_support
