// The loop-model interface: the four operations through which the workbench drives the loop
// of a simulator program, and what the model may use of the workbench. Each simulator program
// supplies ModelInit, ModelKey, ModelReset and ModelStep; the workbench calls nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/run_log.h"
#include "workbench/run_params.h"

// Sets the model's parameters to their defaults. Called once, before the first run.
void ModelInit();
// Changes parameters for the function keys the model uses; every other code is ignored.
// `key` is the second code of an extended key (F1..F10 are 59..68, the arrows 72, 75, 77, 80).
void ModelKey(std::uint8_t key);
// Before every run: LoopInput, LoopOutput, every Signals entry and every loop state to their
// start values; parameters untouched.
void ModelReset();
// Sample k (0, 1, 2, ... in order): sets LoopInput to Excite(k), computes the loop, stores
// the output in LoopOutput and returns it.
Real ModelStep(SampleIndex k);
// Samples first, first + 1, ... of the run, computed as ModelStep computes them, their outputs
// in out[0], out[1], ...: a loop with the model's state in locals, written back to the model's
// records at the end, so that afterwards everything reads as after ModelStep of the last
// sample done. Stops after `count` samples, or earlier, before a sample that would end the
// program (or that it leaves to ModelStep for any other reason); ModelStep then steps that
// sample and raises its error at its own statement. Returns the number of samples done.
SampleIndex ModelRun(SampleIndex first, SampleIndex count, Real* out);
// The parameters the function keys change, in the order of the keys, with their current
// values: what the host shows and records beside each run. The loop itself never reads it.
std::vector<pc::ModelParameter> ModelParameters();
// Sets the parameters that ModelParameters lists to `values`, each by its name (a name not
// given keeps its value), as the function keys would have left them.
void ModelSetParameters(const std::vector<pc::ModelParameter>& values);

// The main program of every simulator: start-up, dialog, runs and command loop until the user
// ends it; returns the exit code. Each simulator's main hands it to hosts::Run.
int SimulatorProgram();

// The excitation u(k) of RunParams.Excitation, which every ModelStep takes first.
Real Excite(SampleIndex k);

// A model's intermediate signals of the current sample, numbered 1 to 20 (index 0 unused).
struct SignalTable {
  std::array<Real, 21> entries{};
  Real& operator[](int i) { return entries[static_cast<std::size_t>(i)]; }
  const Real& operator[](int i) const { return entries[static_cast<std::size_t>(i)]; }
  void Clear() { entries.fill(Real(0.0)); }
};
extern SignalTable Signals;
