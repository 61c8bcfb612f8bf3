// gain_loop: the simulation workbench with the gain loop.
#include <string>

#include "hosts/core/entry.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(
      "  F1 / F2          halve / double ForwardGain\n"
      "  F3 / F4          halve / double FeedbackGain\n",
      "  ForwardGain      1\n"
      "  FeedbackGain     1\n");
  return hosts::Run(argc, argv, "gain_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
