// What a simulator program tells its host about its runs: the settings and the loop's parameters
// each run is drawn with, and every sample's values as computed. The host may write them to a
// file or show the parameters beside the screen; nothing a program computes or draws depends on
// it, and without a host that listens it costs one test per run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pc {

// One parameter of a loop model as the user changes it with a function key.
struct ModelParameter {
  ModelParameter() = default;
  ModelParameter(std::string parameterName, double setValue, std::string parameterUnit,
                 std::optional<double> valueInEffect = std::nullopt)
      : name(std::move(parameterName)),
        value(setValue),
        unit(std::move(parameterUnit)),
        inEffect(valueInEffect) {}

  std::string name;  // as the model calls it: "XOn", "Tt"
  double value = 0;
  std::string unit;  // "s" for a time, empty for a plain number
  // Where the loop cannot give `value` (a dead time longer than its line holds): what it
  // gives instead.
  std::optional<double> inEffect;
};

// What a run is drawn with.
struct RunSettings {
  double sampleTime = 0;
  double timeRange = 0;
  double ampFactor = 0;
  std::string excitation;  // "impulse", "ramp" or "step"
  std::vector<ModelParameter> parameters;
};

class RunLog {
 public:
  virtual ~RunLog() = default;
  // A run is about to be computed and drawn.
  virtual void BeginRun(const RunSettings& run) = 0;
  // Whether Sample is wanted: when not, the runs go without a call per sample.
  virtual bool WantsSamples() const = 0;
  // Sample k of the current run: its time k * T, the loop's input u(k) and output y(k), taken
  // as soon as y(k) is computed (so also for a sample whose drawing then fails).
  virtual void Sample(std::int64_t k, double t, double u, double y) = 0;
  // 0: Sample for every sample. B > 0: the host wants a long run reduced, so that it costs the
  // run next to nothing: of each bucket of B samples (from k a multiple of B) only the first,
  // the last, and the first with the least and with the greatest y(k), in their order, each
  // once, each bucket once its last sample is computed (the last one begun at the run's end).
  // Asked after BeginRun, once per run. A multiple of kRunBatch costs the least.
  virtual std::int64_t SampleBucket() const { return 0; }

  // The samples a simulator computes at a time, from k = 0 on: a bucket of a multiple of it
  // gets each batch whole, with the least and the greatest y(k) its drawing has found anyway.
  static constexpr std::int64_t kRunBatch = 1024;
};

}  // namespace pc
