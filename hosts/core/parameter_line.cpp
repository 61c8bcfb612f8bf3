/*
 * Appends the run's parameters to the program name in one pass, in the order given; with none, the
 * name stands alone.
 */
#include "hosts/core/parameter_line.h"

#include <cstdio>

namespace hosts {

std::string ParameterLine(const std::string& program, const pc::RunSettings& run) {
  std::string line = program;
  const char* separator = " \u2014 ";
  const auto withUnit = [](double value, const std::string& unit) {
    char text[32];
    // The longest result, such as -1.23457e-100, has 13 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%.6g", value);
    return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
  };
  for (const pc::ModelParameter& p : run.parameters) {
    line += separator;
    line += p.name + " " + withUnit(p.value, p.unit);
    if (p.inEffect) line += " (in effect " + withUnit(*p.inEffect, p.unit) + ")";
    // Only the first parameter follows the dash.
    separator = " \u00b7 ";
  }
  return line;
}

}  // namespace hosts
