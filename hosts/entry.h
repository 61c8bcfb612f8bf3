// The entry point shared by every program: parses the host options, builds the emulated PC
// and the chosen front end, runs the program and turns its end into the process's exit code.
#pragma once

namespace hosts {

using ProgramFunction = int (*)();

// `name` is the program's name (window title, messages). Returns the exit code.
int Run(int argc, char** argv, const char* name, ProgramFunction program);

}  // namespace hosts
