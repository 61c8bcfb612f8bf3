#include "hosts/core/parameter_line.h"

#include <cstdio>

namespace hosts {

std::string ParameterLine(const std::string& program, const pc::RunSettings& run) {
  std::string line = program;
  const char* separator = " \u2014 ";
  for (const pc::ModelParameter& p : run.parameters) {
    char value[32];
    std::snprintf(value, sizeof value, "%.6g", p.value);
    line += separator;
    line += p.name + " " + value;
    if (!p.unit.empty()) line += " " + p.unit;
    separator = " \u00b7 ";
  }
  return line;
}

}  // namespace hosts
