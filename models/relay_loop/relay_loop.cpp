/*
 * Runs a loop in which a relay drives a first-order lag through a dead time, by single samples or
 * in runs. The parameter functions work through one table, whose setters write straight into the
 * blocks. ModelStep and ModelRun share the arithmetic of RelayLoop: the error sets the relay, the
 * relay's level passes the dead-time line, and the lag turns the delayed level into the output.
 * Relay, line and lag each remember something between samples, so ModelReset has to put back all
 * three.
 */
#include "models/relay_loop/relay_loop.h"

#include <cstdint>
#include <type_traits>

#include "platform/crt.h"
#include "workbench/model.h"
#include "workbench/model_run.h"

namespace {
using crt::kF1, crt::kF2, crt::kF3, crt::kF4, crt::kF5, crt::kF6, crt::kF7, crt::kF8, crt::kF9,
    crt::kF10;

// The thresholds and the levels move in steps of 0.2 and stay symmetric about 0.
constexpr double kStep = 0.2;

// Stops at 0, so that the mirrored value cannot change sides with it: 0.5 goes to 0.3, then 0.1,
// then 0, as 0.1 is less than a step.
Real StepDownToZero(Real value) {
  return value < Real(kStep) ? Real(0.0) : value - Real(kStep);
}

// XOff has no row of its own in the table and follows XOn only through this setter.
void SetXOn(Real xOn) {
  TwoPointBlock.XOn = xOn;
  TwoPointBlock.XOff = -TwoPointBlock.XOn;
}

void SetYHigh(Real yHigh) {
  TwoPointBlock.YHigh = yHigh;
  TwoPointBlock.YLow = -TwoPointBlock.YHigh;
}

Real StepUp(Real value) {
  return value + Real(kStep);
}

// Half the line's 100 samples: a doubled Tt never spans more than the line holds.
Real DoubleWithinLine(Real tt) {
  // With T = 0.5 s the bound is 25 s: a Tt of 20 becomes 40, or 80 samples, while 26 stays.
  return Real(50.0) * RunParams.SampleTime >= tt ? tt * Real(2.0) : tt;
}

constexpr ModelParameterRow kRows[] = {
    {.name = "XOn",
     .initial = 0.2,
     .note = "(XOff = -0.2)",
     .downKey = kF1,
     .upKey = kF2,
     .keyHelp = "XOn down by 0.2 (not below 0) / up by 0.2 (XOff = -XOn)",
     .get = [] { return TwoPointBlock.XOn; },
     .set = SetXOn,
     .down = StepDownToZero,
     .up = StepUp},
    {.name = "YHigh",
     .initial = 1.0,
     .note = "(YLow = -1)",
     .downKey = kF3,
     .upKey = kF4,
     .keyHelp = "YHigh down by 0.2 (not below 0) / up by 0.2 (YLow = -YHigh)",
     .get = [] { return TwoPointBlock.YHigh; },
     .set = SetYHigh,
     .down = StepDownToZero,
     .up = StepUp},
    {.name = "Tt",
     .unit = "s",
     .initial = 0.1,
     .downKey = kF5,
     .upKey = kF6,
     .keyHelp = "halve / double the dead time Tt (doubling only while Tt <= 50 T)",
     .get = [] { return DeadTimeLine.Tt; },
     .set = [](Real tt) { DeadTimeLine.Tt = tt; },
     .down = Halve,
     .up = DoubleWithinLine},
    {.name = "T1",
     .unit = "s",
     .initial = 1.0,
     .downKey = kF7,
     .upKey = kF8,
     .keyHelp = "halve / double the lag's time constant T1",
     .get = [] { return Lags[1].T1; },
     .set = [](Real t1) { Lags[1].T1 = t1; },
     .down = Halve,
     .up = Double},
    {.name = "K",
     .initial = 2.0,
     .downKey = kF9,
     .upKey = kF10,
     .keyHelp = "halve / double the lag's gain K",
     .get = [] { return Lags[1].K; },
     .set = [](Real k) { Lags[1].K = k; },
     .down = Halve,
     .up = Double},
};
}  // namespace

constexpr ModelTable kRelayLoopTable{"relay_loop", kRows};

void ModelInit() {
  SetInitialValues(kRelayLoopTable);
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kRelayLoopTable, key);
}

void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  // At the default levels the relay starts at -1, not at 0. YLow is read here, so the levels have
  // to be set before the reset.
  TwoPointBlock.Y = TwoPointBlock.YLow;  // off
  DeadTimeLine.Buf.Clear();
  Lags[1].Y = 0.0;
}

namespace {

// The loop's arithmetic, for ModelStep and ModelRun (workbench/model_run.h), with the dead-time
// line in one of its forms (blocks/dead_time.h).
template <typename Line>
struct RelayLoop {
  struct State {
    double u = 0.0;         // LoopInput
    double error = 0.0;     // Signals[1]
    double switched = 0.0;  // Signals[2], TwoPointBlock.Y
    double delayed = 0.0;   // Signals[3]
    double y = 0.0;         // Lags[1].Y, LoopOutput
  };

  Line* line;
  TwoPointRun twoPoint;
  LagRun lag;

  // The relay's level comes from TwoPointBlock.Y and not from Signals[2]: after ModelReset the
  // block holds YLow, while Signals has been cleared.
  static State Load() {
    return {RunParams.LoopInput.Value(), Signals[1].Value(), TwoPointBlock.Y.Value(),
            Signals[3].Value(), Lags[1].Y.Value()};
  }
  // The relay's level and the loop's output each go to two places. Load reads them back from the
  // blocks, so leaving out the block's copy would lose the state between calls.
  static void Store(const State& s) {
    RunParams.LoopInput = s.u;
    Signals[1] = s.error;
    Signals[2] = s.switched;
    TwoPointBlock.Y = s.switched;
    Signals[3] = s.delayed;
    Lags[1].Y = s.y;
    RunParams.LoopOutput = s.y;
  }

  // Only the lag is prepared here, and Sample relies on it; false means that this failed.
  template <typename A>
  [[nodiscard]] bool Begin() {
    return lag.Begin<A>(1);
  }

  template <typename A>
  [[nodiscard, gnu::always_inline]] bool Sample(double u, const State& before, State& after) const {
    after.u = u;
    // The plant output is still that of the previous sample.
    if (!A::Difference(u, before.y, after.error)) return false;
    // The previous level goes in with the error, because a relay with separate on and off
    // thresholds holds its level between them.
    after.switched = twoPoint.Next(before.switched, after.error);
    after.delayed = line->Out(after.switched);
    if (!lag.Next<A>(after.delayed, before.y, after.y)) return false;
    // The line stores the relay's level, not the output y. In comes last, so a sample that fails
    // in the lag does not reach it.
    line->In(after.switched);
    return true;
  }
};

}  // namespace

Real ModelStep(SampleIndex k) {
  DeadTimeShift line;
  // The loop holds only a pointer to the local line, which is enough because both end with this
  // call.
  return StepLoop(RelayLoop<DeadTimeShift>{&line, {}, {}}, k);
}

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  return WithDeadTimeLine([&](auto& line) {
    using Line = std::remove_reference_t<decltype(line)>;
    return RunLoop(RelayLoop<Line>{&line, {}, {}}, first, count, out);
  });
}

std::vector<pc::ModelParameter> ModelParameters() {
  std::vector<pc::ModelParameter> values = KeyedParameterValues(kRelayLoopTable);
  // Beside the dead time set, the one in effect where the line cuts it short.
  for (pc::ModelParameter& value : values) {
    if (value.name == "Tt") value.inEffect = DeadTimeInEffect();
  }
  return values;
}

void ModelSetParameters(const std::vector<pc::ModelParameter>& values) {
  SetKeyedParameterValues(kRelayLoopTable, values);
}
