// The loop of relay_loop: a two-point controller with hysteresis (TwoPointBlock) acts on the
// error u(k) - y(k - 1); its output reaches the plant, the first-order lag Lags[1], after the
// DeadTimeLine. The parameters live in those blocks:
//   TwoPointBlock.XOn / XOff   thresholds, XOff = -XOn   (F1 steps XOn down by 0.2 to 0, F2 up)
//   TwoPointBlock.YHigh / YLow levels, YLow = -YHigh     (F3 steps YHigh down by 0.2 to 0, F4 up)
//   DeadTimeLine.Tt            dead time                 (F5 halves; F6 doubles while Tt <= 50 T)
//   Lags[1].T1, Lags[1].K      plant time constant, gain (F7/F8 halve/double T1, F9/F10 K)
//
// Signals: [1] the error, [2] the two-point output, [3] that output after the dead time.
#pragma once

#include "blocks/dead_time.h"
#include "blocks/lag.h"
#include "blocks/two_point.h"
#include "workbench/model_table.h"

// The parameters' names, defaults and function keys, from which ModelInit, ModelKey,
// ModelParameters and --help are made.
extern const ModelTable kRelayLoopTable;
