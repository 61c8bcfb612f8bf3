// The model defaults a simulator's --help lists, read from the program itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/real.h"
#include "tests/support/run_program.h"

namespace model_testing {

// Name -> value of the "  Name  value ..." lines after "Model defaults:" in `program --help`.
inline std::map<std::string, double> HelpDefaults(const std::string& program) {
  const testing_support::ProcessResult r =
      testing_support::RunProcess(testing_support::ProgramPath(program), {"--help"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, double> defaults;
  std::istringstream text(r.out);
  std::string line;
  bool inDefaults = false;
  while (std::getline(text, line)) {
    if (line == "Model defaults:") {
      inDefaults = true;
    } else if (inDefaults && line.starts_with("  ")) {
      std::istringstream fields(line);
      std::string name, value;
      fields >> name >> value;
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      EXPECT_EQ(*end, '\0') << line;
      defaults[name] = number;
    } else if (inDefaults) {
      break;
    }
  }
  return defaults;
}

// The listed value stands for `actual` to the five or six digits it is written with.
inline void ExpectListed(const std::map<std::string, double>& listed, const std::string& name,
                         sys::Real actual) {
  const auto it = listed.find(name);
  ASSERT_NE(it, listed.end()) << name << " is not listed";
  EXPECT_NEAR(it->second, actual.Value(), 1e-5 * std::max(1.0, std::abs(actual.Value()))) << name;
}

}  // namespace model_testing
