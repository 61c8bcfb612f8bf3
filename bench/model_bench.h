// Cost of one sample of the loop model linked into the benchmark. StepModel steps it with
// ModelStep, k rising from 0, with a ModelReset whenever k would leave its 16-bit range;
// StepRun makes whole runs of kRunSamples samples sample by sample, as the plotter once did
// (and as the tests' oracle still does); LoopRun makes them through the model's per-run loop
// (ModelRun), in the plotter's batches. LongRun compares a long run's cost with and without the
// drawing, and with the reduction the web page's run panel asks of it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/support/simulator_screen.h"
#include "blocks/dead_time.h"
#include "hosts/web/sample_thinner.h"
#include "pc/run_log.h"
#include "platform/run_log.h"
#include "workbench/model.h"
#include "workbench/model_run.h"
#include "workbench/workbench.h"

inline constexpr std::int32_t kRunSamples = 32768;

// A sink for StepSamples that only keeps the compiler from dropping the outputs.
inline void DropOutputs(SampleIndex, const Real* outputs, SampleIndex) {
  benchmark::DoNotOptimize(outputs);
  benchmark::ClobberMemory();
}

// `samples` samples per iteration, and the time per sample as the counter per_sample.
inline void CountSamples(benchmark::State& state, std::int64_t samples) {
  state.SetItemsProcessed(state.iterations() * samples);
  state.counters["per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations() * samples),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

inline void StepModel(benchmark::State& state) {
  ModelReset();
  std::int32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ModelStep(k));
    if (++k == 32767) {
      ModelReset();
      k = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Whole runs of kRunSamples samples, one ModelStep each; the time is per sample.
inline void StepRun(benchmark::State& state) {
  for (auto _ : state) {
    ModelReset();
    for (std::int32_t k = 0; k < kRunSamples; ++k) benchmark::DoNotOptimize(ModelStep(k));
  }
  CountSamples(state, kRunSamples);
}

// Whole runs of kRunSamples samples through ModelRun; the time is per sample.
inline void LoopRun(benchmark::State& state) {
  for (auto _ : state) {
    ModelReset();
    StepSamples(0, kRunSamples, DropOutputs);
  }
  CountSamples(state, kRunSamples);
}

// The model of a loop with a dead-time line at sampling time `sampleTime`, its defaults set,
// stepped as above; refused unless the line then delays by `expectedDelay` samples.
// Only benchmarks that link the dead-time line call it.
inline void StepWithDeadTime(benchmark::State& state, double sampleTime, int expectedDelay) {
  RunParams.SampleTime = sampleTime;
  RunParams.Excitation = ExcitationKind::Step;
  ModelInit();
  if (DeadTimeSamples() != expectedDelay) {
    state.SkipWithError("unexpected dead time");
    return;
  }
  StepModel(state);
}

// The samples of a long run: a time range of 10^7 sampling times.
inline constexpr double kLongRunSamples = 1e7;

// A run log that asks for a long run reduced to buckets as the web page's run panel does, and
// keeps only a count of the samples it is given.
class BucketCount : public pc::RunLog {
 public:
  explicit BucketCount(std::int64_t bucket) : bucket_(bucket) {}
  void BeginRun(const pc::RunSettings&) override {}
  bool WantsSamples() const override { return true; }
  void Sample(std::int64_t k, double t, double u, double y) override {
    ++samples_;
    benchmark::DoNotOptimize(static_cast<double>(k) + t + u + y);
  }
  std::int64_t SampleBucket() const override { return bucket_; }
  std::int64_t Samples() const { return samples_; }

 private:
  std::int64_t bucket_;
  std::int64_t samples_ = 0;
};

// A long step run of the model at its defaults and the sampling time `sampleTime`, per sample
// (BENCHMARK_CAPTURE(LongRun, Model, sampleTime)->Apply(LongRunArguments)). With
// state.range(0) = 0, the model's per-run loop alone, its outputs dropped; with 1, the run as
// the main program makes it: frame, reset, every sample computed and drawn; with 2, the same
// with the run reduced for a run log as the page's panel asks (the counter reported: the
// samples the log is given per run).
inline void LongRun(benchmark::State& state, double sampleTime) {
  bench_support::SimulatorScreen screen(sampleTime, sampleTime * kLongRunSamples);
  ModelInit();
  const bool plotted = state.range(0) != 0;
  const SampleIndex samples = SamplesOfRun(RunParams.SampleCount);
  BucketCount log(hosts::web::ReducedBucket(static_cast<double>(samples)));
  if (state.range(0) == 2) platform::AttachRunLog(&log);
  for (auto _ : state) {
    if (plotted) {
      DrawFrame(RunParams.ClearBeforeRun);
      ModelReset();
      PlotResponse();
    } else {
      ModelReset();
      StepSamples(0, samples, DropOutputs);
    }
  }
  platform::AttachRunLog(nullptr);
  CountSamples(state, samples);
  if (state.range(0) == 2) {
    state.counters["reported"] = static_cast<double>(log.Samples()) /
                                 static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  }
}

inline void LongRunArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("plotted")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
  // On a shared machine the least of several repetitions is the run's own cost.
  benchmark->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}
