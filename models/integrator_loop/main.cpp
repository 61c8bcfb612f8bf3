// integrator_loop: the simulation workbench with its loop model.
#include "hosts/entry.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "integrator_loop", &SimulatorProgram,
                    hosts::ProgramKind::kSimulator);
}
