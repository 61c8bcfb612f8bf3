// The loop of deadtime_loop: y(k) = ForwardGain (u(k) - FeedbackGain y(k - n - 1)), the
// feedback passing the DeadTimeLine (n = Tt / T rounded) and one more sample of delay.
//   ForwardGain   F1 halves, F2 doubles it
//   DeadTimeLine.Tt  F3 halves it; F4 doubles it while Tt <= 50 T
//   FeedbackGain  F5 halves, F6 doubles it
//
// Signals: [1] the error u(k) - [3] of the previous sample, [2] the output after the dead
// time, [3] the fed-back signal FeedbackGain [2].
#pragma once

#include "blocks/dead_time.h"
#include "workbench/model_table.h"
#include "workbench/run_params.h"

extern Real ForwardGain;   // gain of the forward path
extern Real FeedbackGain;  // gain of the feedback path, after the dead time

// The parameters' names, defaults and function keys, from which ModelInit, ModelKey,
// ModelParameters and --help are made.
extern const ModelTable kDeadtimeLoopTable;
