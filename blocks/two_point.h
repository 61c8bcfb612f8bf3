// The two-point element with hysteresis: a relay that switches on at XOn and off at XOff.
#pragma once

#include "workbench/run_params.h"

struct TwoPointBlockRecord {
  Real XOn;    // while off, an input at or above XOn switches the element on
  Real XOff;   // while on, an input at or below XOff switches it off
  Real YHigh;  // output level while on
  Real YLow;   // output level while off
  Real Y;      // state, which is also the output; always YHigh or YLow
};

// The program's one two-point element.
extern TwoPointBlockRecord TwoPointBlock;

// One sample with input x. The element is on exactly when Y equals YHigh (so with
// YHigh = YLow it is always on): on, it switches off when x <= XOff; off, it switches on when
// x >= XOn. Returns the new Y.
Real TwoPointStep(Real x);

// The element's parameters and its switching, for TwoPointStep and for a per-run loop (a
// model's ModelRun).
struct TwoPointRun {
  double xOn = TwoPointBlock.XOn.Value();
  double xOff = TwoPointBlock.XOff.Value();
  double yHigh = TwoPointBlock.YHigh.Value();
  double yLow = TwoPointBlock.YLow.Value();

  // The Y that TwoPointStep gives from state y and input x, chosen without branches: the
  // element switches at irregular samples.
  double Next(double y, double x) const {
    const double whenOn = x <= xOff ? yLow : y;
    const double whenOff = x >= xOn ? yHigh : y;
    return y == yHigh ? whenOn : whenOff;
  }
};
