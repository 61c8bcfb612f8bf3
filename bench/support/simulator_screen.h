// For the simulators' benchmarks: the emulated PC in graphics mode with the simulators'
// geometry, as the dialog leaves it for a step response with clearing.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "platform/runtime.h"
#include "tests/support/test_host.h"
#include "workbench/workbench.h"

namespace bench_support {

class SimulatorScreen {
 public:
  SimulatorScreen(double sampleTime, double timeRange) {
    platform::Attach(&runtime_);
    RunParams = RunParamsRecord{};
    // The program's own start-up and switch to graphics, without the dialog.
    StartUp();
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
  platform::Runtime runtime_{*machine_};
};

}  // namespace bench_support
