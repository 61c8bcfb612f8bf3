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

void ModelReset() {
  RunParams.LoopInput = Real(0.0);
  RunParams.LoopOutput = Real(0.0);
  Signals.Clear();
}

Real ModelStep(SampleIndex k) {
  RunParams.LoopInput = Excite(k);
  // Signals[2] still holds the fed-back signal of the previous sample.
  Signals[1] = RunParams.LoopInput - Signals[2];
  RunParams.LoopOutput = ForwardGain * Signals[1];
  Signals[2] = FeedbackGain * RunParams.LoopOutput;
  return RunParams.LoopOutput;
}

namespace {

// The state goes back to the records out of line: kept apart, the compiler holds each value in
// a register of its own through the loop rather than packing them for the stores.
[[gnu::noinline]] void StoreState(double u, double y, double error, double fedBack) {
  RunParams.LoopInput = u;
  RunParams.LoopOutput = y;
  Signals[1] = error;
  Signals[2] = fedBack;
}

template <typename Excitation>
SampleIndex RunGainLoop(const Excitation& excite, SampleIndex first, SampleIndex count, Real* out) {
  const sys::Factor forward(ForwardGain.Value());
  const sys::Factor feedback(FeedbackGain.Value());
  double u = RunParams.LoopInput.Value();
  double y = RunParams.LoopOutput.Value();
  double error = Signals[1].Value();
  double fedBack = Signals[2].Value();
  SampleIndex done = 0;
  for (; done < count; ++done) {
    // The sample's values, kept only once all of them are known: a sample that would end the
    // program leaves the state as after the sample before.
    double uk, errorK, yk, fedBackK;
    if (!excite.At(first + done, uk) || !sys::CheckedDifference(uk, fedBack, errorK) ||
        !forward.Times(errorK, yk) || !feedback.Times(yk, fedBackK)) [[unlikely]] {
      break;
    }
    u = uk;
    error = errorK;
    y = yk;
    fedBack = fedBackK;
    out[done] = yk;
  }
  StoreState(u, y, error, fedBack);
  return done;
}

}  // namespace

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  return WithExcitation([&](const auto& excite) { return RunGainLoop(excite, first, count, out); });
}

std::vector<pc::ModelParameter> ModelParameters() {
  return KeyedParameterValues(kGainLoopTable);
}
