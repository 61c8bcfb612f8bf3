// The loop of integrator_loop: two limited integrators (Integrators[1] and [2]) in series,
// closed by a feedback of InnerGain times the first output plus the second output. Without
// the limits it follows Ti^2 y'' + InnerGain Ti y' + y = InputGain u.
//
// Signals: [1] InputGain u(k), [2] the error driving integrator 1, [3] the output of
// integrator 1, [4] InnerGain [3], [5] the feedback sum [4] + y(k).
#pragma once

#include "workbench/model_table.h"
#include "workbench/run_params.h"

extern Real InputGain;  // gain applied to the excitation; F5 halves, F6 doubles it
extern Real InnerGain;  // weight of integrator 1 in the feedback; F3 halves, F4 doubles it

// The parameters' names, defaults and function keys, from which ModelInit, ModelKey,
// ModelParameters and --help are made.
extern const ModelTable kIntegratorLoopTable;
