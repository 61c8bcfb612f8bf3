// The first-order lag: the backward-difference solution of T1 * dy/dt + y = K * x.
#pragma once

#include <cstdint>

#include "blocks/block_table.h"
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
