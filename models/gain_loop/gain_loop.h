// The gain loop: a proportional forward element whose output is fed back, one sample late,
// through a second proportional element to a summing point that subtracts it from the
// excitation. y(k) = ForwardGain * (u(k) - FeedbackGain * y(k - 1)), y(-1) = 0.
//
// Signals[1] is the error e(k), Signals[2] the fed-back signal FeedbackGain * y(k).
// F1/F2 halve/double ForwardGain, F3/F4 halve/double FeedbackGain.
#pragma once

#include "workbench/model.h"
#include "workbench/model_table.h"

extern Real ForwardGain;
extern Real FeedbackGain;

// The parameters' names, defaults and function keys, from which ModelInit, ModelKey,
// ModelParameters and --help are made.
extern const ModelTable kGainLoopTable;
