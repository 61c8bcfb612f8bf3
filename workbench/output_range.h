// The range of a stretch of a run's outputs, for the plotter's reduction of a pixel column.
#pragma once

#include "workbench/run_params.h"

struct OutputRange {
  double least;
  double greatest;
};

// The least and the greatest of y[0 .. n - 1] (n >= 1): values of reals, which a model's
// arithmetic always gives finite.
OutputRange OutputRangeOf(const Real* y, SampleIndex n);

// The first i < n with y[i] equal to `value`, or n if there is none.
SampleIndex FirstIndexOf(const Real* y, SampleIndex n, double value);
