/*
 * Defines the one global signal table, kept apart from RunParams.
 */
#include "workbench/model.h"

SignalTable Signals;
