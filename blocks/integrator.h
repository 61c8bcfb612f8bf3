// The limited integrator: a sampled integrator whose state is clamped to [YMin, YMax].
#pragma once

#include <cstdint>

#include "blocks/block_table.h"
#include "platform/real_run.h"
#include "workbench/run_params.h"

struct IntegratorBlock {
  Real Ti;    // integration time constant in seconds: the output changes by x * T / Ti per sample
  Real YMax;  // upper limit of the output
  Real YMin;  // lower limit of the output
  Real Y;     // state, which is also the output
};

// The integrators of a program, block numbers 1 to 4.
extern BlockTable<IntegratorBlock, 4> Integrators;

// One sample of integrator n with input x: Y := (T / Ti) * x + Y, then clamped to YMax and
// after that to YMin (so YMin wins if the limits cross). Returns the new Y. T is
// RunParams.SampleTime; Ti = 0 ends the program with runtime error 200.
Real IntegratorStep(std::uint8_t n, Real x);

// Integrator n's arithmetic, for IntegratorStep and for a per-run loop (a model's ModelRun): the
// coefficient T / Ti and the limits, formed once for a run of samples, and one sample. Both
// take the operations of A (sys::Stepping or sys::Running, platform/real_run.h).
struct IntegratorRun {
  sys::Factor gain;  // T / Ti
  double yMax = 0.0;
  double yMin = 0.0;

  template <typename A>
  [[nodiscard]] bool Begin(std::uint8_t n) {
    const IntegratorBlock& block = Integrators[n];
    double quotient = 0.0;
    if (!A::Quotient(RunParams.SampleTime.Value(), block.Ti.Value(), quotient)) return false;
    gain = sys::Factor(quotient);
    yMax = block.YMax.Value();
    yMin = block.YMin.Value();
    return true;
  }

  // next := the state after a sample with input x from state y: the quotient first, then the
  // product, then the sum (that order fixes the last bits), then YMax and after it YMin.
  template <typename A>
  [[nodiscard]] bool Next(double x, double y, double& next) const {
    double product = 0.0;
    double sum = 0.0;
    if (!A::Times(gain, x, product) || !A::Sum(product, y, sum)) return false;
    // Selects on the bare values, so that they compile to single min and max instructions.
    sum = yMax < sum ? yMax : sum;
    next = yMin > sum ? yMin : sum;
    return true;
  }
};
