/*
 * Runs a feedback loop with a dead time, by single samples or in runs. The table rows tie each
 * parameter to its keys, start value and accessors, and the parameter functions work through that
 * table. ModelStep and ModelRun share the arithmetic of DeadTimeLoop, whose Load reads the
 * globals, Sample computes and Store writes back. The dead-time line holds past outputs outside
 * that state, so ModelReset has to clear both.
 */
#include "models/deadtime_loop/deadtime_loop.h"

#include <cstdint>
#include <type_traits>

#include "platform/crt.h"
#include "workbench/model.h"
#include "workbench/model_run.h"

Real ForwardGain;
Real FeedbackGain;

namespace {
using crt::kF1, crt::kF2, crt::kF3, crt::kF4, crt::kF5, crt::kF6;

// Half the line's 100 samples: a doubled Tt never spans more than the line holds.
Real DoubleWithinLine(Real tt) {
  // With T = 0.5 s the bound is 25 s: a Tt of 25 becomes 50, exactly 100 samples, while 26 stays.
  return Real(100.0 / 2.0) * RunParams.SampleTime >= tt ? tt * Real(2.0) : tt;
}

constexpr ModelParameterRow kRows[] = {
    {.name = "ForwardGain",
     .initial = 1.0,
     .downKey = kF1,
     .upKey = kF2,
     .keyHelp = "halve / double ForwardGain",
     .get = [] { return ForwardGain; },
     .set = [](Real gain) { ForwardGain = gain; },
     .down = Halve,
     .up = Double},
    {.name = "Tt",
     .unit = "s",
     .initial = 1.0,
     .downKey = kF3,
     .upKey = kF4,
     .keyHelp = "halve / double the dead time Tt (doubling only while Tt <= 50 T)",
     .get = [] { return DeadTimeLine.Tt; },
     .set = [](Real tt) { DeadTimeLine.Tt = tt; },
     .down = Halve,
     .up = DoubleWithinLine},
    {.name = "FeedbackGain",
     .initial = 0.8,
     .downKey = kF5,
     .upKey = kF6,
     .keyHelp = "halve / double FeedbackGain",
     .get = [] { return FeedbackGain; },
     .set = [](Real gain) { FeedbackGain = gain; },
     .down = Halve,
     .up = Double},
};
}  // namespace

// The extern declaration in the header gives this constexpr table external linkage; without it
// main.cpp could not link to it.
constexpr ModelTable kDeadtimeLoopTable{"deadtime_loop", kRows};

void ModelInit() {
  SetInitialValues(kDeadtimeLoopTable);
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kDeadtimeLoopTable, key);
}

// Signals has to be cleared too, or the first sample would subtract the feedback of the last run.
// The parameters keep their values.
void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  DeadTimeLine.Buf.Clear();
}

namespace {

// The loop's arithmetic, for ModelStep and ModelRun (workbench/model_run.h), with the dead-time
// line in one of its forms (blocks/dead_time.h).
template <typename Line>
struct DeadTimeLoop {
  struct State {
    double u = 0.0;        // LoopInput
    double error = 0.0;    // Signals[1]
    double y = 0.0;        // LoopOutput
    double delayed = 0.0;  // Signals[2]
    double fedBack = 0.0;  // Signals[3]
  };

  Line* line;
  // The gains are copied when the loop object is built, so a gain changed later counts from the
  // next object on.
  sys::Factor forward{ForwardGain.Value()};
  sys::Factor feedback{FeedbackGain.Value()};

  static State Load() {
    // The values must stand in the order of State's members.
    return {RunParams.LoopInput.Value(), Signals[1].Value(), RunParams.LoopOutput.Value(),
            Signals[2].Value(), Signals[3].Value()};
  }
  static void Store(const State& s) {
    RunParams.LoopInput = s.u;
    Signals[1] = s.error;
    RunParams.LoopOutput = s.y;
    Signals[2] = s.delayed;
    Signals[3] = s.fedBack;
  }

  template <typename A>
  [[nodiscard, gnu::always_inline]] bool Sample(double u, const State& before, State& after) const {
    after.u = u;
    // The fed-back signal is still that of the previous sample.
    if (!A::Difference(u, before.fedBack, after.error) || !A::Times(forward, after.error, after.y))
      return false;
    // Out is asked before In stores the new output, and a failed product returns before In is
    // reached.
    after.delayed = line->Out(after.y);
    if (!A::Times(feedback, after.delayed, after.fedBack)) return false;
    line->In(after.y);
    return true;
  }
};

}  // namespace

Real ModelStep(SampleIndex k) {
  DeadTimeShift line;
  return StepLoop(DeadTimeLoop<DeadTimeShift>{&line}, k);
}

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  // The lambda is compiled for each form of line it is called with. Its parameter is a reference,
  // which has to be stripped from the type because a pointer to a reference cannot exist.
  return WithDeadTimeLine([&](auto& line) {
    using Line = std::remove_reference_t<decltype(line)>;
    return RunLoop(DeadTimeLoop<Line>{&line}, first, count, out);
  });
}

std::vector<pc::ModelParameter> ModelParameters() {
  std::vector<pc::ModelParameter> values = KeyedParameterValues(kDeadtimeLoopTable);
  // Beside the dead time set, the one in effect where the line cuts it short.
  for (pc::ModelParameter& value : values) {
    if (value.name == "Tt") value.inEffect = DeadTimeInEffect();
  }
  return values;
}

void ModelSetParameters(const std::vector<pc::ModelParameter>& values) {
  SetKeyedParameterValues(kDeadtimeLoopTable, values);
}
