// A fixture for the workbench's drawing tests: a machine attached to the platform libraries
// with a host that hands over one key per wait and keeps the screen it showed there, the
// graphics screen opened as the simulators open it, and the fixed geometry of RunParams.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/runtime.h"
#include "tests/support/test_host.h"
#include "tests/workbench/fake_model.h"
#include "tests/workbench/picture.h"
#include "workbench/workbench.h"

namespace testing_support {

// Each time the program waits for a key with an empty buffer: keeps the graphics screen as it
// is at that moment (what a user would see), then enters the next key.
class StepHost : public TestHost {
 public:
  std::vector<Picture> screensAtWaits;
  std::vector<pc::VideoMode> modesAtWaits;

  void WaitInput(pc::Machine& machine, pc::InputWait wait) override {
    if (wait == pc::InputWait::kPoll) {
      ++polls;
      return;
    }
    ++blockingWaits;
    screensAtWaits.push_back(Picture::FromCga(machine.Cga()));
    modesAtWaits.push_back(machine.Mode());
    if (keys.empty()) throw sys::Termination{sys::EndKind::kSessionEnd, 124, {}, "keys used up"};
    machine.Keys().Push(keys.front());
    keys.pop_front();
  }

  void Extended(std::uint8_t scan) { keys.push_back(pc::KeyStroke::Extended(scan)); }
};

class GraphicsTest : public ::testing::Test {
 protected:
  StepHost host;
  std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>(host);
  platform::Runtime runtime{*machine};

  GraphicsTest() { platform::Attach(&runtime); }
  ~GraphicsTest() override { platform::Attach(nullptr); }

  void SetUp() override {
    fake_model::Reset();
    RunParams = RunParamsRecord{};
    RunParams.GraphMode = graph::CGAHi;
    RunParams.PlotWidth = 600;
    RunParams.UnitHeight = 60;
    RunParams.SampleTime = 0.5;
    RunParams.TimeRange = 10;
    RunParams.AmpFactor = 1;
    UpdateSampling();
    std::int16_t driver = graph::CGA;
    graph::InitGraph(driver, RunParams.GraphMode, "a:\\");
    RunParams.MaxX = static_cast<std::int16_t>(graph::GetMaxX());
    RunParams.MaxY = static_cast<std::int16_t>(graph::GetMaxY());
    EnterGraphics();
  }

  Picture Screen() const { return Picture::FromCga(machine->Cga()); }
  bool Lit(int x, int y) const { return machine->Cga().Get(x, y) != 0; }
};

}  // namespace testing_support
