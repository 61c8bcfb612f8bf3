// gain_loop: the simulation workbench with the gain loop.
#include <string>

#include "hosts/core/entry.h"
#include "models/gain_loop/gain_loop.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(kGainLoopTable);
  return hosts::Run(argc, argv, "gain_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
