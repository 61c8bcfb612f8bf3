// relay_loop: the simulation workbench with its loop model.
#include <string>

#include "hosts/core/entry.h"
#include "workbench/help.h"
#include "workbench/model.h"

int main(int argc, char** argv) {
  const std::string about = SimulatorHelp(
      "  F1 / F2          XOn down by 0.2 (not below 0) / up by 0.2 (XOff = -XOn)\n"
      "  F3 / F4          YHigh down by 0.2 (not below 0) / up by 0.2 (YLow = -YHigh)\n"
      "  F5 / F6          halve / double the dead time Tt (doubling only while Tt <= 50 T)\n"
      "  F7 / F8          halve / double the lag's time constant T1\n"
      "  F9 / F10         halve / double the lag's gain K\n",
      "  XOn              0.2 (XOff = -0.2)\n"
      "  YHigh            1 (YLow = -1)\n"
      "  Tt               0.1 s\n"
      "  T1               1 s\n"
      "  K                2\n");
  return hosts::Run(argc, argv, "relay_loop", &SimulatorProgram, about,
                    hosts::ProgramKind::kSimulator);
}
