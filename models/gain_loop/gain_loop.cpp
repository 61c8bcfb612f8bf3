/*
 * Runs a feedback loop of two gains, by single samples or in runs. One table describes the gains
 * for start values, function keys and parameter lists, while GainLoop does the arithmetic for both
 * ModelStep and ModelRun. Between calls the loop lives in RunParams and Signals, which Load reads
 * and Store writes.
 */
#include "models/gain_loop/gain_loop.h"

#include "platform/crt.h"
#include "workbench/model_run.h"

Real ForwardGain(1.0);
Real FeedbackGain(1.0);

namespace {
constexpr ModelParameterRow kRows[] = {
    {.name = "ForwardGain",
     .initial = 1.0,
     .downKey = crt::kF1,
     .upKey = crt::kF2,
     .keyHelp = "halve / double ForwardGain",
     .get = [] { return ForwardGain; },
     .set = [](Real value) { ForwardGain = value; },
     .down = Halve,
     .up = Double},
    {.name = "FeedbackGain",
     .initial = 1.0,
     .downKey = crt::kF3,
     .upKey = crt::kF4,
     .keyHelp = "halve / double FeedbackGain",
     .get = [] { return FeedbackGain; },
     .set = [](Real value) { FeedbackGain = value; },
     .down = Halve,
     .up = Double},
};
}  // namespace

constexpr ModelTable kGainLoopTable{"gain_loop", kRows};

void ModelInit() {
  SetInitialValues(kGainLoopTable);
}

void ModelKey(std::uint8_t key) {
  ApplyFunctionKey(kGainLoopTable, key);
}

// Clearing Signals removes the stored feedback, which is what makes y(-1) count as 0; the gains
// stay as set.
void ModelReset() {
  RunParams.LoopInput = Real(0.0);
  RunParams.LoopOutput = Real(0.0);
  Signals.Clear();
}

namespace {

// The loop's arithmetic, for ModelStep and ModelRun (workbench/model_run.h).
struct GainLoop {
  struct State {
    double u = 0.0;        // LoopInput
    double error = 0.0;    // Signals[1]
    double y = 0.0;        // LoopOutput
    double fedBack = 0.0;  // Signals[2]
  };

  // Read once per GainLoop object, so a changed gain takes effect with the next call of ModelStep
  // or ModelRun.
  sys::Factor forward{ForwardGain.Value()};
  sys::Factor feedback{FeedbackGain.Value()};

  static State Load() {
    return {RunParams.LoopInput.Value(), Signals[1].Value(), RunParams.LoopOutput.Value(),
            Signals[2].Value()};
  }
  static void Store(const State& s) {
    RunParams.LoopInput = s.u;
    Signals[1] = s.error;
    RunParams.LoopOutput = s.y;
    Signals[2] = s.fedBack;
  }

  // With both gains 1 and u held at 1 from a reset, y runs 1, 0, 1, 0, as each output is
  // subtracted from the next input. The chain stops at the first operation that returns false and
  // leaves after partly filled.
  template <typename A>
  [[nodiscard, gnu::always_inline]] bool Sample(double u, const State& before, State& after) const {
    after.u = u;
    // The fed-back signal is still that of the previous sample.
    return A::Difference(u, before.fedBack, after.error) &&
           A::Times(forward, after.error, after.y) && A::Times(feedback, after.y, after.fedBack);
  }
};

}  // namespace

Real ModelStep(SampleIndex k) {
  return StepLoop(GainLoop{}, k);
}

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  return RunLoop(GainLoop{}, first, count, out);
}

std::vector<pc::ModelParameter> ModelParameters() {
  return KeyedParameterValues(kGainLoopTable);
}

void ModelSetParameters(const std::vector<pc::ModelParameter>& values) {
  SetKeyedParameterValues(kGainLoopTable, values);
}
