// relay_loop: the simulation workbench with its loop model.
#include <string>

#include "hosts/core/entry.h"
#include "models/relay_loop/relay_loop.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(kRelayLoopTable);
  return hosts::Run(argc, argv, "relay_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
