// The first-order lag: the backward-difference solution of T1 * dy/dt + y = K * x.
#pragma once

#include <cstdint>

#include "blocks/block_table.h"
#include "platform/real_run.h"
#include "workbench/run_params.h"

struct LagBlock {
  Real T1;  // time constant in seconds
  Real K;   // steady-state gain
  Real Y;   // state, which is also the output
};

// The lags of a program, block numbers 1 to 4.
extern BlockTable<LagBlock, 4> Lags;

// One sample of lag n with input x: Y := (K * T / (T1 + T)) * x + (T1 / (T1 + T)) * Y, with
// the previous Y on the right. Returns the new Y. T is RunParams.SampleTime; T1 + T = 0 ends
// the program with runtime error 200. With T1 = 0 the lag passes K * x straight through.
Real LagStep(std::uint8_t n, Real x);

// Lag n's arithmetic, for LagStep and for a per-run loop (a model's ModelRun): the two
// coefficients, formed once for a run of samples, and one sample. Both take the operations of A
// (sys::Stepping or sys::Running, platform/real_run.h).
struct LagRun {
  sys::Factor input;  // K T / (T1 + T)
  sys::Factor state;  // T1 / (T1 + T)

  template <typename A>
  [[nodiscard]] bool Begin(std::uint8_t n) {
    const LagBlock& block = Lags[n];
    const double t = RunParams.SampleTime.Value();
    double span = 0.0;
    double kt = 0.0;
    double inputCoefficient = 0.0;
    double stateCoefficient = 0.0;
    if (!A::Sum(block.T1.Value(), t, span) || !A::Product(block.K.Value(), t, kt) ||
        !A::Quotient(kt, span, inputCoefficient) ||
        !A::Quotient(block.T1.Value(), span, stateCoefficient)) {
      return false;
    }
    input = sys::Factor(inputCoefficient);
    state = sys::Factor(stateCoefficient);
    return true;
  }

  // next := the state after a sample with input x from state y.
  template <typename A>
  [[nodiscard]] bool Next(double x, double y, double& next) const {
    double driven = 0.0;
    double kept = 0.0;
    return A::Times(input, x, driven) && A::Times(state, y, kept) && A::Sum(driven, kept, next);
  }
};
