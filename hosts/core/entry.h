// The entry point shared by every program: parses the host options, builds the emulated PC
// and the chosen front end, runs the program and turns its end into the process's exit code.
#pragma once

#include <string_view>

namespace hosts {

using ProgramFunction = int (*)();

enum class ProgramKind {
  kDemonstration,  // the VGA demonstrations and vehicles
  kSimulator,      // the four simulators: their runs can be exported and their parameters shown
};

// `name` is the program's name (window title, messages); `about` is what --help says after the
// host options: the program's own keys and, for a simulator, its model's defaults. Returns the
// exit code.
int Run(int argc, char** argv, const char* name, ProgramFunction program,
        std::string_view about = {}, ProgramKind kind = ProgramKind::kDemonstration);

}  // namespace hosts
