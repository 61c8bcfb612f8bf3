// integrator_loop: the simulation workbench with its loop model.
#include <string>

#include "hosts/core/entry.h"
#include "models/integrator_loop/integrator_loop.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  // The help text is made from the model's own table, so a changed row shows up in it without an
  // edit here.
  const std::string about = SimulatorHelp(kIntegratorLoopTable);
  return hosts::Run(argc, argv, "integrator_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
