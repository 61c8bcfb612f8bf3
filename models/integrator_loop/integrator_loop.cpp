/*
 * Runs a loop of two limited integrators in series, by single samples or in runs. The parameter
 * functions work through one table, whose setters write the gains and the integrators.
 * IntegratorLoop does the arithmetic: Begin takes over the gains and prepares the integrators,
 * which Sample depends on, while Load and Store move the state from and to the globals. Integrator
 * 1 leads for the shared settings, and integrator 2 takes them from it.
 */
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
  // Has to come before the copy below: the YMax and YMin rows set integrator 1 only, so integrator
  // 2 gets its limits from that copy.
  SetInitialValues(kIntegratorLoopTable);
  // The second integrator starts as the whole of the first, its state included.
  Integrators[2] = Integrators[1];
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kIntegratorLoopTable, key);
}

// The two Y values are the integrators' memory and go back to 0 together with the stored feedback;
// Ti, the limits and the gains stay.
void ModelReset() {
  RunParams.LoopInput = 0.0;
  RunParams.LoopOutput = 0.0;
  Signals.Clear();
  Integrators[1].Y = 0.0;
  Integrators[2].Y = 0.0;
}

namespace {

// The loop's arithmetic, for ModelStep and ModelRun (workbench/model_run.h).
struct IntegratorLoop {
  struct State {
    double u = 0.0;        // LoopInput
    double scaled = 0.0;   // Signals[1]
    double error = 0.0;    // Signals[2]
    double y1 = 0.0;       // Integrators[1].Y, Signals[3]
    double inner = 0.0;    // Signals[4]
    double y = 0.0;        // Integrators[2].Y, LoopOutput
    double fedBack = 0.0;  // Signals[5]
  };

  sys::Factor input;
  sys::Factor innerGain;
  IntegratorRun integrator1;
  IntegratorRun integrator2;

  // The outputs are taken from the integrators themselves; Signals[3] and LoopOutput are copies
  // that Store writes.
  static State Load() {
    return {RunParams.LoopInput.Value(), Signals[1].Value(), Signals[2].Value(),
            Integrators[1].Y.Value(),    Signals[4].Value(), Integrators[2].Y.Value(),
            Signals[5].Value()};
  }
  static void Store(const State& s) {
    RunParams.LoopInput = s.u;
    Signals[1] = s.scaled;
    Signals[2] = s.error;
    Signals[3] = s.y1;
    Integrators[1].Y = s.y1;
    Signals[4] = s.inner;
    Integrators[2].Y = s.y;
    RunParams.LoopOutput = s.y;
    Signals[5] = s.fedBack;
  }

  template <typename A>
  [[nodiscard]] bool Begin() {
    input = sys::Factor(InputGain.Value());
    innerGain = sys::Factor(InnerGain.Value());
    // Once the first integrator fails the second is not prepared, and the result is false.
    return integrator1.Begin<A>(1) && integrator2.Begin<A>(2);
  }

  // Integrator 2 already takes this sample's y1, so only the feedback is a sample late. With
  // InnerGain 2, y1 = 0.5 and y = 0.25 the feedback is 1.25, and the next sample with InputGain 1
  // and u = 1 gets the error -0.25.
  template <typename A>
  [[nodiscard, gnu::always_inline]] bool Sample(double u, const State& before, State& after) const {
    after.u = u;
    // The feedback sum is still that of the previous sample: the loop closes one sample late.
    return A::Times(input, u, after.scaled) &&
           A::Difference(after.scaled, before.fedBack, after.error) &&
           integrator1.Next<A>(after.error, before.y1, after.y1) &&
           A::Times(innerGain, after.y1, after.inner) &&
           integrator2.Next<A>(after.y1, before.y, after.y) &&
           A::Sum(after.inner, after.y, after.fedBack);
  }
};

}  // namespace

Real ModelStep(SampleIndex k) {
  return StepLoop(IntegratorLoop{}, k);
}

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  return RunLoop(IntegratorLoop{}, first, count, out);
}

std::vector<pc::ModelParameter> ModelParameters() {
  return KeyedParameterValues(kIntegratorLoopTable);
}

void ModelSetParameters(const std::vector<pc::ModelParameter>& values) {
  SetKeyedParameterValues(kIntegratorLoopTable, values);
}
