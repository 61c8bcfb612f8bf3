// A loop model for the workbench's tests: its output is whatever the test asks for (by default
// the excitation itself), and it records how the workbench drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "workbench/model.h"

namespace fake_model {

struct Record {
  int inits = 0;
  int resets = 0;
  std::vector<std::uint8_t> keys;    // every ModelKey code, in order
  std::vector<SampleIndex> samples;  // every ModelStep index, in order (when recording)
  // The calls in order: 'I' init, 'R' reset, 'S' a run's first step, 'K' key.
  std::vector<char> calls;
};

// y(k) of the model; by default y(k) = u(k).
extern std::function<Real(SampleIndex k, Real u)> output;
extern Record record;
extern bool recordSamples;
// ModelRun computes its samples through ModelStep, up to the sample `leftToStep` (one whose
// output ends the program), which it leaves to ModelStep as a model's own ModelRun does;
// otherwise it leaves every sample to ModelStep.
extern bool batched;
extern SampleIndex leftToStep;
// What ModelParameters reports.
extern std::vector<pc::ModelParameter> parameters;

// Back to the defaults: output = input, empty record, samples recorded, no batches, no sample
// left to ModelStep.
void Reset();

}  // namespace fake_model
