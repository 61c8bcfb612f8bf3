// gain_loop: the simulation workbench with the gain loop.
#include "hosts/entry.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  return hosts::Run(argc, argv, "gain_loop", &SimulatorProgram, hosts::ProgramKind::kSimulator);
}
