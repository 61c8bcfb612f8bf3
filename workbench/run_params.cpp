/*
 * Defines the single run state that dialog, keys and plotter share.
 */
#include "workbench/run_params.h"

RunParamsRecord RunParams;
