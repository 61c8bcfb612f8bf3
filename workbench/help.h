// What --help says about a simulator program after the host options.
#pragma once

#include <string>

#include "workbench/model_table.h"

// The dialog and the command keys common to every simulator, then the function keys of
// `table` and its parameters' initial values.
std::string SimulatorHelp(const ModelTable& table);
