// The per-run loop of the model linked into the test (ModelRun, driven as the plotter drives
// it) against ModelStep sample by sample, the oracle: over a table of sampling times,
// excitations and key sets, both must give the same outputs bit for bit, the same faulting
// sample with the same message and exit code, and the same records afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "workbench/model.h"
#include "workbench/model_run.h"

namespace differential {

inline std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Everything a run leaves that can be read afterwards: the model's records.
using StateOf = std::function<std::vector<std::uint64_t>()>;

// What the workbench's part of the records holds, for every model.
inline void AddRunState(std::vector<std::uint64_t>& state) {
  state.push_back(Bits(RunParams.LoopInput.Value()));
  state.push_back(Bits(RunParams.LoopOutput.Value()));
  for (int i = 1; i <= 20; ++i) state.push_back(Bits(Signals[i].Value()));
}

struct Outcome {
  std::vector<std::uint64_t> outputs;  // the bits of y(0), y(1), ... up to a fault
  bool faulted = false;
  int exitCode = 0;
  std::string message;
  std::vector<std::uint64_t> state;
};

// One run of `count` samples after ModelReset: sample by sample through ModelStep when
// `batch` is 0, otherwise through StepSamples in batches of `batch`.
inline Outcome Run(SampleIndex count, SampleIndex batch, const StateOf& stateOf) {
  Outcome outcome;
  ModelReset();
  const auto keep = [&outcome](Real y) { outcome.outputs.push_back(Bits(y.Value())); };
  try {
    if (batch == 0) {
      for (SampleIndex k = 0; k < count; ++k) keep(ModelStep(k));
    } else {
      StepSamples(
          0, count,
          [&keep](SampleIndex, const Real* y, SampleIndex n) {
            for (SampleIndex i = 0; i < n; ++i) keep(y[i]);
          },
          batch);
    }
  } catch (const sys::Termination& end) {
    outcome.faulted = true;
    outcome.exitCode = end.exitCode;
    outcome.message = end.consoleMessage;
  }
  outcome.state = stateOf();
  return outcome;
}

struct Case {
  double sampleTime;
  ExcitationKind excitation;
  std::vector<std::uint8_t> keys;  // pressed after ModelInit
};

inline std::string Describe(const Case& c) {
  std::string text = "T = " + std::to_string(c.sampleTime) + " (" +
                     std::to_string(Bits(c.sampleTime)) + "), excitation " +
                     std::to_string(static_cast<int>(c.excitation)) + ", keys";
  for (std::uint8_t key : c.keys) text += " " + std::to_string(key);
  return text;
}

// Every case: the oracle once, then the batched runs, each from ModelInit and the keys.
// Returns how many cases ended by a fault, so that a table can show it has faulting cases.
inline int ExpectSameRuns(const std::vector<Case>& cases, SampleIndex count,
                          const StateOf& stateOf) {
  int faults = 0;
  for (const Case& c : cases) {
    const auto prepare = [&c] {
      RunParams.SampleTime = c.sampleTime;
      RunParams.Excitation = c.excitation;
      ModelInit();
      for (std::uint8_t key : c.keys) ModelKey(key);
    };
    prepare();
    const Outcome oracle = Run(count, 0, stateOf);
    if (oracle.faulted) ++faults;
    for (SampleIndex batch : {kRunBatch, SampleIndex{37}}) {
      prepare();
      const Outcome run = Run(count, batch, stateOf);
      SCOPED_TRACE(Describe(c) + ", batches of " + std::to_string(batch));
      EXPECT_EQ(run.outputs.size(), oracle.outputs.size());
      const std::size_t common = std::min(run.outputs.size(), oracle.outputs.size());
      for (std::size_t k = 0; k < common; ++k) {
        if (run.outputs[k] == oracle.outputs[k]) continue;
        ADD_FAILURE() << "y(" << k << ") differs: " << run.outputs[k] << " against "
                      << oracle.outputs[k];
        break;
      }
      EXPECT_EQ(run.faulted, oracle.faulted);
      EXPECT_EQ(run.exitCode, oracle.exitCode);
      EXPECT_EQ(run.message, oracle.message);
      EXPECT_EQ(run.state, oracle.state);
    }
  }
  return faults;
}

// Sampling times from 0.1 s down to 1e-11 s, and a long and a negative one besides.
inline const std::vector<double> kSampleTimes = {0.1,  0.03125, 0.01, 1e-3, 1e-5,
                                                 1e-8, 1e-11,   2.5,  -0.1};
inline const ExcitationKind kExcitations[] = {ExcitationKind::Impulse, ExcitationKind::Ramp,
                                              ExcitationKind::Step};

// The table: every sampling time and excitation with every key set.
inline std::vector<Case> Table(const std::vector<std::vector<std::uint8_t>>& keySets) {
  std::vector<Case> cases;
  for (double t : kSampleTimes) {
    for (ExcitationKind kind : kExcitations) {
      for (const auto& keys : keySets) cases.push_back({t, kind, keys});
    }
  }
  return cases;
}

// `times` presses of `key`.
inline std::vector<std::uint8_t> Presses(std::uint8_t key, int times) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(times), key);
}

// `first`, then `then`.
inline std::vector<std::uint8_t> Then(std::vector<std::uint8_t> first,
                                      const std::vector<std::uint8_t>& then) {
  for (std::uint8_t key : then) first.push_back(key);
  return first;
}

}  // namespace differential
