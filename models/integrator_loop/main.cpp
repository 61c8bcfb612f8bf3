// integrator_loop: the simulation workbench with its loop model.
#include <string>

#include "hosts/core/entry.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(
      "  F1 / F2          halve / double Ti (both integrators)\n"
      "  F3 / F4          halve / double InnerGain\n"
      "  F5 / F6          halve / double InputGain\n",
      "  Ti               1 s (both integrators)\n"
      "  YMax             10 (the integrators' upper limit)\n"
      "  YMin             -10 (the integrators' lower limit)\n"
      "  InnerGain        1.41421 (the square root of 2)\n"
      "  InputGain        1\n");
  return hosts::Run(argc, argv, "integrator_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
