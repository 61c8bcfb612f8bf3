#include "models/integrator_loop/integrator_loop.h"

#include <cstdint>
#include <numbers>

#include "blocks/integrator.h"
#include "platform/crt.h"
#include "workbench/model.h"
#include "workbench/model_run.h"

Real InputGain;
Real InnerGain;

namespace {
using crt::kF1, crt::kF2, crt::kF3, crt::kF4, crt::kF5, crt::kF6;

// Both integrators always share one time constant.
void SetTi(Real ti) {
  Integrators[1].Ti = ti;
  Integrators[2].Ti = Integrators[1].Ti;
}

constexpr ModelParameterRow kRows[] = {
    {.name = "Ti",
     .unit = "s",
     .initial = 1.0,
     .note = "(both integrators)",
     .downKey = kF1,
     .upKey = kF2,
     .keyHelp = "halve / double Ti (both integrators)",
     .get = [] { return Integrators[1].Ti; },
     .set = SetTi,
     .down = Halve,
     .up = Double},
    {.name = "YMax",
     .initial = 10.0,
     .note = "(the integrators' upper limit)",
     .set = [](Real yMax) { Integrators[1].YMax = yMax; }},
    {.name = "YMin",
     .initial = -10.0,
     .note = "(the integrators' lower limit)",
     .set = [](Real yMin) { Integrators[1].YMin = yMin; }},
    {.name = "InnerGain",
     .initial = std::numbers::sqrt2,  // damping ratio 1/sqrt(2)
     .note = "(the square root of 2)",
     .downKey = kF3,
     .upKey = kF4,
     .keyHelp = "halve / double InnerGain",
     .get = [] { return InnerGain; },
     .set = [](Real gain) { InnerGain = gain; },
     .down = Halve,
     .up = Double},
    {.name = "InputGain",
     .initial = 1.0,
     .downKey = kF5,
     .upKey = kF6,
     .keyHelp = "halve / double InputGain",
     .get = [] { return InputGain; },
     .set = [](Real gain) { InputGain = gain; },
     .down = Halve,
     .up = Double},
};
}  // namespace

constexpr ModelTable kIntegratorLoopTable{"integrator_loop", kRows};

void ModelInit() {
  SetInitialValues(kIntegratorLoopTable);
  // The second integrator starts as the whole of the first, its state included.
  Integrators[2] = Integrators[1];
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kIntegratorLoopTable, key);
}

void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  Integrators[1].Y = 0.0;
  Integrators[2].Y = 0.0;
}

Real ModelStep(SampleIndex k) {
  RunParams.LoopInput = Excite(k);
  Signals[1] = InputGain * RunParams.LoopInput;
  // Signals[5] still holds the feedback sum of the previous sample: the loop closes one
  // sample late.
  Signals[2] = Signals[1] - Signals[5];
  Signals[3] = IntegratorStep(1, Signals[2]);
  Signals[4] = InnerGain * Signals[3];
  RunParams.LoopOutput = IntegratorStep(2, Signals[3]);
  Signals[5] = Signals[4] + RunParams.LoopOutput;
  return RunParams.LoopOutput;
}

namespace {

// The state goes back to the records out of line: kept apart, the compiler holds each value in
// a register of its own through the loop rather than packing them for the stores.
[[gnu::noinline]] void StoreState(double u, double s1, double s2, double y1, double s4, double s5,
                                  double y2) {
  RunParams.LoopInput = u;
  Signals[1] = s1;
  Signals[2] = s2;
  Signals[3] = y1;
  Signals[4] = s4;
  Signals[5] = s5;
  Integrators[1].Y = y1;
  Integrators[2].Y = y2;
  RunParams.LoopOutput = y2;
}

template <typename Excitation>
SampleIndex RunIntegratorLoop(const Excitation& excite, SampleIndex first, SampleIndex count,
                              Real* out) {
  const sys::Factor input(InputGain.Value());
  const sys::Factor inner(InnerGain.Value());
  IntegratorRun integrator1;
  IntegratorRun integrator2;
  if (!integrator1.Begin(1) || !integrator2.Begin(2)) return 0;
  double u = RunParams.LoopInput.Value();
  double s1 = Signals[1].Value();
  double s2 = Signals[2].Value();
  double s4 = Signals[4].Value();
  double s5 = Signals[5].Value();
  double y1 = Integrators[1].Y.Value();  // also Signals[3]
  double y2 = Integrators[2].Y.Value();  // also LoopOutput
  SampleIndex done = 0;
  for (; done < count; ++done) {
    // The sample's values, kept only once all of them are known: a sample that would end the
    // program leaves the state as after the sample before.
    double uk, s1k, s2k, y1k, s4k, y2k, s5k;
    if (!excite.At(first + done, uk) || !input.Times(uk, s1k) ||
        !sys::CheckedDifference(s1k, s5, s2k) || !integrator1.Next(s2k, y1, y1k) ||
        !inner.Times(y1k, s4k) || !integrator2.Next(y1k, y2, y2k) ||
        !sys::CheckedSum(s4k, y2k, s5k)) [[unlikely]] {
      break;
    }
    u = uk;
    s1 = s1k;
    s2 = s2k;
    y1 = y1k;
    s4 = s4k;
    y2 = y2k;
    s5 = s5k;
    out[done] = y2k;
  }
  StoreState(u, s1, s2, y1, s4, s5, y2);
  return done;
}

}  // namespace

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  return WithExcitation(
      [&](const auto& excite) { return RunIntegratorLoop(excite, first, count, out); });
}

std::vector<pc::ModelParameter> ModelParameters() {
  return KeyedParameterValues(kIntegratorLoopTable);
}
