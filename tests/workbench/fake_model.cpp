/*
 * Stands in for a loop model by defining the functions the workbench calls, with each answer taken
 * from globals that a test sets. ModelRun goes through ModelStep, which excites the sample, passes
 * it to the scripted function and leaves input and output in RunParams. These globals outlive a
 * single test, so Reset has to run before the next one relies on them.
 */
#include "tests/workbench/fake_model.h"

namespace fake_model {

std::function<Real(SampleIndex, Real)> output;
Record record;
bool recordSamples = true;
bool batched = false;
SampleIndex leftToStep = -1;
std::vector<pc::ModelParameter> parameters;

void Reset() {
  output = nullptr;
  record = Record{};
  recordSamples = true;
  batched = false;
  leftToStep = -1;
  parameters.clear();
}

}  // namespace fake_model

using fake_model::record;

void ModelInit() {
  ++record.inits;
  record.calls.push_back('I');
}

void ModelKey(std::uint8_t key) {
  record.keys.push_back(key);
  record.calls.push_back('K');
}

void ModelReset() {
  ++record.resets;
  record.calls.push_back('R');
  RunParams.LoopInput = Real(0.0);
  RunParams.LoopOutput = Real(0.0);
  Signals.Clear();
}

Real ModelStep(SampleIndex k) {
  if (k == 0) record.calls.push_back('S');
  if (fake_model::recordSamples) record.samples.push_back(k);
  RunParams.LoopInput = Excite(k);
  RunParams.LoopOutput =
      fake_model::output ? fake_model::output(k, RunParams.LoopInput) : RunParams.LoopInput;
  return RunParams.LoopOutput;
}

SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out) {
  if (!fake_model::batched) return 0;
  for (SampleIndex i = 0; i < count; ++i) {
    // The return value counts the finished samples: with first 10, count 8 and leftToStep 13 it is
    // 3, out[0] to out[2] are filled, and sample 13 is neither stepped nor recorded.
    if (first + i == fake_model::leftToStep) return i;
    out[i] = ModelStep(first + i);
  }
  return count;
}

std::vector<pc::ModelParameter> ModelParameters() {
  return fake_model::parameters;
}

// Values are matched by name: unknown names are ignored, and parameters not named keep their
// value.
void ModelSetParameters(const std::vector<pc::ModelParameter>& values) {
  for (pc::ModelParameter& p : fake_model::parameters) {
    for (const pc::ModelParameter& value : values) {
      if (value.name == p.name) p.value = value.value;
    }
  }
}
