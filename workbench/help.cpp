/*
 * Builds the --help text from fixed lines for the keys common to all simulators and two passes
 * over the model's table, so a new table row appears here without a change to this code.
 */
#include "workbench/help.h"

namespace {

// "  NAME" padded to the column where the keys' and the values' texts begin.
std::string Entry(std::string_view name) {
  constexpr std::size_t kColumn = 17;
  std::string entry = "  ";
  entry += name;
  // "F1 / F2" has 7 characters and gets 10 spaces; a name of 17 or more still gets one, so it
  // never runs into its text.
  entry.append(name.size() < kColumn ? kColumn - name.size() : 1, ' ');
  return entry;
}

}  // namespace

std::string SimulatorHelp(const ModelTable& table) {
  std::string text =
      "The dialog on the text screen asks for the sampling time, the time range shown and\n"
      "the amplitude factor (numbers with a decimal point, e.g. 0.5 or 1.5e-3, each ended by\n"
      "Enter), then for the excitation (i impulse, r ramp, any other key step) and whether\n"
      "curves are overlaid (j or y; any other key clears the plot before each run).\n"
      "Keys on the graphics screen (every one draws a new run):\n";
  text += Entry("Left / Right") + "double / halve the time range (not below the sampling time)\n";
  text += Entry("Up / Down") + "double / halve the amplitude factor\n";
  for (const ModelParameterRow& row : table.rows) {
    // Rows without keys are left out here but still appear among the defaults below.
    if (row.downKey != 0) text += Entry(FunctionKeyPair(row)).append(row.keyHelp) + "\n";
  }
  text += Entry("e, E, Ctrl-C") + "end the program\n";
  text += "Model defaults:\n";
  for (const ModelParameterRow& row : table.rows) {
    text += Entry(row.name) + InitialValueText(row) + "\n";
  }
  return text;
}
