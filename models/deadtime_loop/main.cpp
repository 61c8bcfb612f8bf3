// deadtime_loop: the simulation workbench with its loop model.
#include <string>

#include "hosts/core/entry.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(
      "  F1 / F2          halve / double ForwardGain\n"
      "  F3 / F4          halve / double the dead time Tt (doubling only while Tt <= 50 T)\n"
      "  F5 / F6          halve / double FeedbackGain\n",
      "  ForwardGain      1\n"
      "  Tt               1 s\n"
      "  FeedbackGain     0.8\n");
  return hosts::Run(argc, argv, "deadtime_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
