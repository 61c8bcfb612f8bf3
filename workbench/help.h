// What --help says about a simulator program after the host options.
#pragma once

#include <string>
#include <string_view>

// The dialog and the command keys common to every simulator, then `functionKeys` (lines of
// the model's function keys) and `defaults` (lines of "  Name  value", the model's parameters
// as ModelInit sets them).
std::string SimulatorHelp(std::string_view functionKeys, std::string_view defaults);
