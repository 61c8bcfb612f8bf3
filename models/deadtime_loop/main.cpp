// deadtime_loop: the simulation workbench with its loop model.
#include <string>

#include "hosts/core/entry.h"
#include "models/deadtime_loop/deadtime_loop.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(kDeadtimeLoopTable);
  return hosts::Run(argc, argv, "deadtime_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
