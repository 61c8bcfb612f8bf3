#include "workbench/help.h"

std::string SimulatorHelp(std::string_view functionKeys, std::string_view defaults) {
  std::string text =
      "The dialog on the text screen asks for the sampling time, the time range shown and\n"
      "the amplitude factor (numbers with a decimal point, e.g. 0.5 or 1.5e-3, each ended by\n"
      "Enter), then for the excitation (i impulse, r ramp, any other key step) and whether\n"
      "curves are overlaid (j or y; any other key clears the plot before each run).\n"
      "Keys on the graphics screen (every one draws a new run):\n"
      "  Left / Right     double / halve the time range (not below the sampling time)\n"
      "  Up / Down        double / halve the amplitude factor\n";
  text += functionKeys;
  text +=
      "  e, E, Ctrl-C     end the program\n"
      "Model defaults:\n";
  text += defaults;
  return text;
}
