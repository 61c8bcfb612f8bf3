// The time per sample of a loop model's per-run loop (ModelRun through StepSamples), over whole
// 32,768-sample step runs at the model's defaults, as a plain program: built natively and as a
// module that the web page's worker runs (web/test/loop-bench.mjs runs both and compares them).
// Prints "MODEL: N ns per sample", the median of several rounds.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "workbench/model.h"
#include "workbench/model_run.h"

#ifndef PC_MODEL_NAME
#error "PC_MODEL_NAME names the model linked in"
#endif
#ifndef PC_MODEL_SAMPLE_TIME
#error "PC_MODEL_SAMPLE_TIME is the model's sampling time in the run"
#endif

namespace {

constexpr SampleIndex kRunSamples = 32768;
constexpr int kRounds = 7;
constexpr double kRoundSeconds = 0.3;

// What the sink saw, so that the outputs count.
volatile double seen = 0;

// Runs until a round's time has passed; the time per sample in nanoseconds.
double Round() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long long samples = 0;
  double last = 0;
  while (std::chrono::duration<double>(Clock::now() - start).count() < kRoundSeconds) {
    ModelReset();
    StepSamples(0, kRunSamples,
                [&](SampleIndex, const Real* y, SampleIndex n) { last = y[n - 1].Value(); });
    seen = last;
    samples += kRunSamples;
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
         static_cast<double>(samples);
}

}  // namespace

int main() {
  RunParams.SampleTime = PC_MODEL_SAMPLE_TIME;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  Round();  // warm
  std::array<double, kRounds> rounds{};
  for (double& r : rounds) r = Round();
  std::sort(rounds.begin(), rounds.end());
  std::printf("%s: %.3f ns per sample\n", PC_MODEL_NAME, rounds[kRounds / 2]);
  return 0;
}
