// The limited integrator: a sampled integrator whose state is clamped to [YMin, YMax].
#pragma once

#include <cstdint>

#include "blocks/block_table.h"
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
